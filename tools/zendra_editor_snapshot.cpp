// Writes a picture of the editor as the plug-in draws it in-process: a fresh processor, its editor
// laid out at full size and painted into an image, saved as PNG. A host that shows the built
// module's window must show the same pixels.
//
//   zendra_editor_snapshot OUT.png [SETTLE_MS]
//
// SETTLE_MS (default 300) is how long the message loop runs before the picture is taken, so the
// editor's timers have served its start.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <memory>

#include "plugin/PluginProcessor.h"

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: zendra_editor_snapshot OUT.png [SETTLE_MS]\n");
        return 2;
    }
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const int settle = argc > 2 ? juce::jlimit(0, 10000, juce::String(argv[2]).getIntValue()) : 300;

    juce::ScopedJuceInitialiser_GUI runtime;
    int status = 0;
    {
        ZendraSynthAudioProcessor processor;
        processor.setPlayConfigDetails(0, 2, 44100.0, 512);
        processor.prepareToPlay(44100.0, 512);
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
        if (editor == nullptr)
        {
            std::fprintf(stderr, "the processor made no editor\n");
            return 1;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(settle);
        const juce::Image picture = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
        out.deleteFile();
        juce::FileOutputStream stream(out);
        juce::PNGImageFormat png;
        if (!stream.openedOk() || !png.writeImageToStream(picture, stream))
        {
            std::fprintf(stderr, "cannot write %s\n", out.getFullPathName().toRawUTF8());
            status = 1;
        }
        editor.reset();
        processor.releaseResources();
    }
    return status;
}
