#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "plugin/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/ControlScript.h"
#include "tests/support/ProcessorHarness.h"

namespace zendra_test
{
// Opens the processor's editor and runs its timer until it has sent the engine its state (at
// most 50 ticks). Null when the processor gives no editor of this type; the caller checks
// engine_state_sent().
inline std::unique_ptr<ZendraSynthAudioProcessorEditor> open_editor_with_state(ZendraSynthAudioProcessor& processor)
{
    std::unique_ptr<ZendraSynthAudioProcessorEditor> editor(
        dynamic_cast<ZendraSynthAudioProcessorEditor*>(processor.createEditorIfNeeded()));
    if (editor == nullptr) return editor;
    for (int tick = 0; tick < 50 && !editor->engine_state_sent(); ++tick)
        editor->timerCallback();
    return editor;
}

// The real editor against the real engine: a processor in its harness, the editor (opened by
// the suite) and the scripted menu and alert seams.
class EditorEngineTest : public ::testing::Test
{
protected:
    void TearDown() override { editor.reset(); }
    Zendra_Synth_GUI& window() { return *editor->root(); }

    juce::ScopedJuceInitialiser_GUI gui_init;
    ProcessorHarness h;
    Gyrex_FX_ZS2& e = h.engine();
    std::unique_ptr<ZendraSynthAudioProcessorEditor> editor;
    Scripted_Seams seams;
};
} // namespace zendra_test
