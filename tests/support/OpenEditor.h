#pragma once

#include <memory>

#include "plugin/PluginEditor.h"
#include "plugin/PluginProcessor.h"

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
} // namespace zendra_test
