// The title strip: the hover marks the timer keeps from the pointer, clicks on the randomizer
// and the maker's link, and the information bar's frame slider moving its host parameter.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/command_codes.h"
#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/INFO_BARRE.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/EditorRecords.h"
#include "tests/support/Sandbox.h"

namespace
{
// Drives the title strip without a real mouse: the timer reads a pointer position supplied by the
// test and updates the hover marks and cursor, while clicks are hand-made events passed straight
// to the window. The outcome is read from the marks, the posted commands and the recorded boxes
// and links. The slider test stands apart, with a real processor behind the window, so that a
// listener sees what a host would see.
class EditorTitle : public zendra_test::Quiet_Window_Test
{
protected:
    // Kept in window coordinates and starting far outside, so no mark is set until a test moves
    // it.
    juce::Point<float> pointer{-1000.0f, -1000.0f};

    void SetUp() override
    {
        // Reads the member at every call, so a test only has to assign a new point before the next
        // tick. The conversion is needed because the service answers in screen coordinates.
        window->services.pointer_position = [this] { return window->localPointToGlobal(pointer); };
    }

    void click(float x, float y, juce::ModifierKeys mods)
    {
        juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> at(x, y);
        // The window is both the event's component and its origin, so the position counts from the
        // window's corner. Calling the handler directly skips the search for a child under the
        // point.
        const juce::MouseEvent e(source, at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, window.get(), window.get(),
                                 juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
        window->mouseDown(e);
    }
};

TEST_F(EditorTitle, HoverMarksFollowThePointer)
{
    // The hand cursor needs a page to open, so an address is set before the cases run.
    window->maker_url = "https://example.invalid/";
    struct Case
    {
        float x, y;
        bool randomizer, title, link;
    };
    // The points lie close to the edges: the link mark is on at x 80 and off at x 100, the title
    // mark still holds at (269, 30), and (0, 40) touches nothing. Title and link may be on
    // together, but the randomizer is never on with either.
    const Case cases[] = {{80, 20, false, true, true},    {100, 20, false, true, false}, {50, 50, true, false, false},
                          {1, 1, false, true, true},      {269, 30, false, true, false}, {76, 76, true, false, false},
                          {300, 10, false, false, false}, {0, 40, false, false, false}};
    for (const Case& c : cases)
    {
        pointer = {c.x, c.y};
        window->timerCallback();
        delete_all_command_posts(*window->posts);
        EXPECT_EQ(window->hover_randomizer, c.randomizer) << c.x << "," << c.y;
        EXPECT_EQ(window->hover_title, c.title) << c.x << "," << c.y;
        EXPECT_EQ(window->hover_link, c.link) << c.x << "," << c.y;
        // Checks both directions: the hand appears where the link mark is on and goes away where
        // it is off.
        EXPECT_EQ(window->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::PointingHandCursor), c.link)
            << c.x << "," << c.y;
    }
    // Without a maker's page the link offers no hand.
    window->maker_url = {};
    // One tick away from the strip first, so that (40, 15) is a new arrival made with the address
    // already empty.
    pointer = {300, 300};
    window->timerCallback();
    pointer = {40, 15};
    window->timerCallback();
    delete_all_command_posts(*window->posts);
    // The mark follows the position alone; only the cursor depends on the address.
    EXPECT_TRUE(window->hover_link);
    EXPECT_TRUE(window->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

TEST_F(EditorTitle, RandomizerAreaAndLink)
{
    int boxes = 0;
    juce::String box_title, box_text;
    // Records the box instead of opening one, which would hold up the test until somebody closed
    // it.
    window->services.native_box = [&](const juce::String& t, const juce::String& m)
    {
        ++boxes;
        box_title = t;
        box_text = m;
    };
    std::vector<juce::String> opened;
    window->services.open_url = [&](const juce::URL& url) { opened.push_back(url.toString(false)); };
    // Empties the queue at each call, so every check sees only the clicks since the last one.
    const auto posted = [this] { return zendra_test::codes_of(zendra_test::take_posted(*window)); };

    // Shift with the left button, or the right button alone, randomizes at once without a box.
    click(10, 40, juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(posted(), std::vector<int>{cmd::Randomize});
    click(10, 40, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(posted(), std::vector<int>{cmd::Randomize});
    EXPECT_EQ(boxes, 0);
    // A plain left click only explains how to do it: one box and no command, so a stray click
    // cannot overwrite the sound.
    click(10, 40, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(box_title, "ZendraSynth Arvend 2007 - Randomizer");
    EXPECT_TRUE(box_text.startsWith("Please press again with SHIFT (or use RIGHT-CLICK) down"));
    EXPECT_TRUE(box_text.endsWith("was removed in later versions.)"));

    // The link does nothing while the build names no page.
    window->maker_url = {};
    click(50, 15, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(opened.empty());
    window->maker_url = "https://example.invalid/maker";
    // The first click opens the page at x 200, although the link's hover mark is already off at x
    // 100. The other two fall just outside: x 300 is past the strip's right end and y 31 is below
    // its last row, 30.
    click(200, 10, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    click(300, 10, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    click(200, 31, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(opened, std::vector<juce::String>{"https://example.invalid/maker"});
    EXPECT_TRUE(posted().empty());
}

// Records the host-visible gesture and value sequence of one parameter.
struct Gestures : juce::AudioProcessorParameter::Listener
{
    // Values and gesture marks share one list, so it shows whether a value fell inside the
    // gesture.
    std::vector<juce::String> seen;
    // Two decimals turn the float into text that can be compared exactly.
    void parameterValueChanged(int, float v) override { seen.push_back(juce::String(v, 2)); }
    void parameterGestureChanged(int, bool starting) override { seen.push_back(starting ? "begin" : "end"); }
};

TEST(EditorFrameSlider, MovesTheFramePositionParameterInsideOneGesture)
{
    // Declared first so that it is destroyed last, after the window and the processor that need
    // JUCE running.
    juce::ScopedJuceInitialiser_GUI gui_init;
    zendra_test::sandbox_home();
    ZendraSynthAudioProcessor processor;
    // The window gets the processor's own parameters, so moving the slider reaches the object
    // being listened to.
    auto window = zendra_test::quiet_window(*processor.host_params);
    juce::AudioProcessorParameter* start = processor.getParameters()[41]; // "OSC 1 Start", knob 28
    Gestures gestures;
    start->addListener(&gestures);

    INFO_BARRE& bar = *window->info_bar;
    bar.slider_dragging = true;
    for (float v : {0.25f, 0.5f})
    {
        // The moved flag is set again on each pass because the tick clears it; the dragging flag
        // stays on throughout.
        bar.slider_value = v;
        bar.slider_moved = true;
        window->timerCallback();
    }
    window->timerCallback(); // still dragging, nothing new
    // Letting go changes nothing by itself. The next tick notices it and ends the gesture.
    bar.slider_dragging = false;
    window->timerCallback();
    delete_all_command_posts(*window->posts);
    // The listener is destroyed before the processor at the end of the test, so it must be taken
    // off here or the parameter would keep a dangling pointer.
    start->removeListener(&gestures);
    // One begin and one end enclose both values. The idle tick added nothing, neither a repeated
    // value nor an early end.
    EXPECT_EQ(gestures.seen, (std::vector<juce::String>{"begin", "0.25", "0.50", "end"}));
}
} // namespace
