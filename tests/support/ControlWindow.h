#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/control_params.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/ControlScript.h"
#include "tests/support/ProcessorHarness.h"

namespace zendra_test
{
// The editor's window over a real processor's host parameters, with the pointer and the menus
// scripted. The window is not on the desktop, so screen and window coordinates agree.
class ControlWindowTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui_init;
    ProcessorHarness h;
    std::unique_ptr<Zendra_Synth_GUI> window = std::make_unique<Zendra_Synth_GUI>(h.processor().host_params);
    Scripted_Seams seams;

    juce::AudioProcessorParameter* param(int host_index)
    {
        return control_params::parameter_of((*h.processor().host_params)[static_cast<size_t>(host_index)]);
    }
    // Empties every poster of the window, so a test sees only what it caused.
    void drain_all()
    {
        window->for_each_poster([](POST_COMMAND& p) { take_posts(p); });
    }
};
} // namespace zendra_test
