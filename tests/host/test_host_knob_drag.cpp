// A real pointer on the built VST3 module's editor in a real window: the X server's pointer
// (moved and pressed with xdotool) drags the master level knob upwards. The host sees its
// parameter move inside one gesture, and the rendered level follows. Blocks render on the host's
// message thread between the steps, so the engine answers as it would during playback.
#include "tests/host/Vst3Fixture.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
constexpr int kBlock = 512;
constexpr int kMasterParam = 107;                         // "Master Level"
const juce::Rectangle<int> kMasterKnob{760, 470, 45, 45}; // knob 75 in the editor
constexpr int kDragPixels = 60;

class HostKnobDrag : public Vst3AppFixture
{
protected:
    // One block with the notes held (pressed in the first block); gives its RMS over both channels.
    double render()
    {
        juce::MidiBuffer midi;
        if (!notes_pressed)
        {
            for (int note : {48, 55, 60})
                midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0);
            notes_pressed = true;
        }
        buffer.clear();
        plugin->processBlock(buffer, midi);
        double sum = 0.0;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < kBlock; ++i)
                sum += static_cast<double>(buffer.getSample(c, i)) * buffer.getSample(c, i);
        return std::sqrt(sum / (2.0 * kBlock));
    }

    // The RMS of `count` blocks after `settle` blocks.
    double level(int settle, int count)
    {
        for (int i = 0; i < settle; ++i)
            render();
        double sum = 0.0;
        for (int i = 0; i < count; ++i)
            sum += render();
        return sum / count;
    }

    // Serves the message loop for about `ms`, one block every 10 ms, as a host plays meanwhile.
    void run_for(int ms)
    {
        for (int t = 0; t < ms; t += 10)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
            render();
        }
    }

    static void xdotool(const juce::String& args)
    {
        const juce::String command = "xdotool " + args;
        ASSERT_EQ(std::system(command.toRawUTF8()), 0) << command;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioBuffer<float> buffer{2, kBlock};
    bool notes_pressed = false;
};

struct Gesture_Log : juce::AudioProcessorParameter::Listener
{
    int begins = 0, ends = 0;
    std::vector<float> values; // inside the gesture
    int values_outside = 0;    // before its begin or after its end
    void parameterValueChanged(int, float v) override
    {
        if (begins == 1 && ends == 0)
            values.push_back(v);
        else
            ++values_outside;
    }
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }
};

TEST_F(HostKnobDrag, ARealPointerDragsTheMasterLevelInsideOneGesture)
{
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";
    plugin = load();
    ASSERT_NE(plugin, nullptr);
    plugin->setPlayConfigDetails(0, 2, 44100.0, kBlock);
    plugin->prepareToPlay(44100.0, kBlock);
    juce::AudioProcessorParameter* master = plugin->getParameters()[kMasterParam];
    ASSERT_EQ(master->getName(100), "Master Level");

    // A quiet master level set by the host, so the drag can only raise it.
    master->setValue(0.1f);
    const double before = level(80, 20);
    ASSERT_GT(before, 1e-5) << "the held notes sound";

#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable(); // X11's own allocations while a window exists (see the editor suite)
#endif
    Gesture_Log log;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        show_at_top_left(*editor);
        run_for(1200);
        ASSERT_EQ(editor->getWidth(), 850);

        master->addListener(&log);
        const juce::Point<int> at = editor->getScreenPosition() + kMasterKnob.getCentre();
        xdotool(juce::String::formatted("mousemove %d %d", at.x, at.y));
        run_for(150);
        xdotool("mousedown 1");
        run_for(150);
        for (int step = 1; step <= kDragPixels / 10; ++step)
        {
            xdotool(juce::String::formatted("mousemove %d %d", at.x, at.y - 10 * step));
            run_for(60);
        }
        xdotool("mouseup 1");
        run_for(300);
        master->removeListener(&log);
        // Away from the editor, so a later window gets no pointer events of this test.
        xdotool("mousemove 1200 1000");
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif

    EXPECT_EQ(log.begins, 1);
    EXPECT_EQ(log.ends, 1);
    EXPECT_EQ(log.values_outside, 0) << "every value lies inside the gesture";
    ASSERT_GE(log.values.size(), 2u);
    for (size_t i = 1; i < log.values.size(); ++i)
        EXPECT_GE(log.values[i], log.values[i - 1]) << "step " << i;
    // The value at the press, then 225 pixels per whole range.
    EXPECT_NEAR(log.values.back() - log.values.front(), kDragPixels / 225.0f, 1e-3f);
    EXPECT_NEAR(master->getValue(), log.values.back(), 1e-3f);

    const double after = level(80, 20);
    EXPECT_GT(after, before * 1.5) << "the louder master level is heard";
    plugin->releaseResources();
}
} // namespace
