// Knobs of a real editor on the real processor, driven with mouse events as the framework sends
// them: what the host sees of the knob's parameter (gestures and values, in order), what the knob
// posts to the engine, the resets, the value dialog and the drop-target poll.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/command_codes.h"
#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/INFO_BARRE.h"
#include "gui/components/Input_Value.h"
#include "gui/components/KNOB.h"
#include "gui/components/pointer_seam.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/WindowAllocations.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/editor_events.h"

namespace
{
using zendra_test::Host_Event;
using zendra_test::mouse;

constexpr int kMasterKnob = 75; // host parameter 107, default 0.5
constexpr int kMasterParam = 107;
constexpr float kMasterDefault = 0.5f;
constexpr int kBlock = 256;

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kRight(juce::ModifierKeys::rightButtonModifier);

class EditorKnobs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.reset(dynamic_cast<ZendraSynthAudioProcessorEditor*>(h.processor().createEditorIfNeeded()));
        ASSERT_NE(editor, nullptr);
        root = editor->root();
        knob = root->knob_component[kMasterKnob];
        pump(3);
        knob->posts->clear();
        param = h.processor().getParameters()[kMasterParam];
        param->addListener(&log);
    }
    void TearDown() override
    {
        param->removeListener(&log);
        editor.reset();
    }

    // Blocks rendered with the editor's pass after each, as a host and the editor's timer would.
    void pump(int passes)
    {
        for (int i = 0; i < passes; ++i)
        {
            h.run(kBlock);
            editor->timerCallback();
        }
    }

    // The knob's pending records as (code, index, f1, i1).
    std::vector<Host_Event> knob_posts() const
    {
        std::vector<Host_Event> out;
        for (const COMMAND_POST* p : *knob->posts)
        {
            EXPECT_EQ(p->i1, kMasterKnob);
            EXPECT_EQ(p->index, kMasterParam);
            out.push_back({p->code == cmd::KnobPress ? Host_Event::Press : Host_Event::Drag, p->f1});
        }
        return out;
    }

    juce::ScopedJuceInitialiser_GUI gui_init;
    zendra_test::ProcessorHarness h;
    std::unique_ptr<ZendraSynthAudioProcessorEditor> editor;
    Zendra_Synth_GUI* root = nullptr;
    KNOB* knob = nullptr;
    juce::AudioProcessorParameter* param = nullptr;
    zendra_test::Gesture_Log log;
};

TEST_F(EditorKnobs, DragMovesTheHostParameterInsideOneGestureAndTheEngineAnswers)
{
    knob->value = 0.3f; // as the engine's echo left it
    const int64_t texts = root->executed_codes.count(cmd::ValueText);
    const int64_t echoes = root->executed_codes.count(cmd::KnobValue);

    knob->mouseDown(mouse(*knob, {22, 40}, kLeft));
    knob->mouseDrag(mouse(*knob, {22, 10}, kLeft));
    knob->mouseDrag(mouse(*knob, {22, -20}, kLeft));
    knob->mouseDrag(mouse(*knob, {22, -20}, kLeft)); // unchanged, posted all the same
    EXPECT_TRUE(knob->record->in_gesture);
    knob->mouseUp(mouse(*knob, {22, -20}, kLeft));

    const float up30 = 0.3f + 30.0f / 225.0f, up60 = 0.3f + 60.0f / 225.0f;
    const std::vector<Host_Event> host = {{Host_Event::Begin},       {Host_Event::Value, 0.3f},
                                          {Host_Event::Value, up30}, {Host_Event::Value, up60},
                                          {Host_Event::Value, up60}, {Host_Event::End}};
    EXPECT_EQ(log.events, host);
    const std::vector<Host_Event> posted = {
        {Host_Event::Press, 0.0f}, {Host_Event::Drag, up30}, {Host_Event::Drag, up60}, {Host_Event::Drag, up60}};
    EXPECT_EQ(knob_posts(), posted);
    EXPECT_FALSE(knob->record->in_gesture);
    EXPECT_EQ(knob->pressed_knob, -1);
    EXPECT_FLOAT_EQ(knob->value, up60);

    // The records reach the engine through the rings: it answers with the value text and, once
    // the host parameter has synchronised, the knob's echo.
    pump(4);
    EXPECT_GT(root->executed_codes.count(cmd::ValueText), texts);
    EXPECT_GT(root->executed_codes.count(cmd::KnobValue), echoes);
    EXPECT_NEAR(param->getValue(), up60, 1e-5f);
}

// The drag is absolute from the press point and clamped to 0..1; with the horizontal option on,
// rightwards adds as upwards does.
TEST_F(EditorKnobs, DragValueFollowsThePointerFromThePressPoint)
{
    struct Case
    {
        float start;
        bool horizontal;
        int dx, dy; // from the press point, y downwards
        float expected;
    };
    const Case cases[] = {
        {0.0f, false, 0, -225, 1.0f}, {0.0f, false, 0, -400, 1.0f}, {0.6f, false, 0, 450, 0.0f},
        {0.4f, false, 90, -45, 0.6f}, {0.4f, true, 100, 100, 0.4f}, {0.2f, true, 45, 0, 0.4f},
    };
    for (const Case& c : cases)
    {
        root->exchange->option[GUI_Exchange::kHorizontalKnobMove].on = c.horizontal;
        knob->value = c.start;
        knob->mouseDown(mouse(*knob, {300, 300}, kLeft));
        knob->mouseDrag(mouse(*knob, {300.0f + c.dx, 300.0f + c.dy}, kLeft));
        knob->mouseUp(mouse(*knob, {300.0f + c.dx, 300.0f + c.dy}, kLeft));
        EXPECT_EQ(knob->value, c.expected) << c.start << " " << c.dx << "," << c.dy;
        EXPECT_NEAR(param->getValue(), c.expected, 1e-5f);
    }
}

// Right-click, ctrl+left-click and double-click set the default outside any gesture and tell the
// engine; the knob's drawing waits for the engine's echo.
TEST_F(EditorKnobs, ResetsSetTheDefaultWithoutAGesture)
{
    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        bool double_click;
    };
    const Case cases[] = {
        {"right-click", kRight, false},
        {"ctrl+left-click", kLeft.withFlags(juce::ModifierKeys::ctrlModifier), false},
        {"double-click", kLeft, true},
    };
    for (const Case& c : cases)
    {
        log.events.clear();
        knob->posts->clear();
        knob->value = 0.9f;
        if (c.double_click)
            knob->mouseDoubleClick(mouse(*knob, {20, 20}, c.mods, 2));
        else
            knob->mouseDown(mouse(*knob, {20, 20}, c.mods));
        // A drag after a reset press changes nothing.
        knob->mouseDrag(mouse(*knob, {20, -80}, c.mods));
        knob->mouseUp(mouse(*knob, {20, -80}, c.mods));

        EXPECT_EQ(log.events, (std::vector<Host_Event>{{Host_Event::Value, kMasterDefault}})) << c.what;
        EXPECT_EQ(knob_posts(), (std::vector<Host_Event>{{Host_Event::Drag, kMasterDefault}})) << c.what;
        EXPECT_EQ(knob->value, 0.9f) << c.what;
        EXPECT_FALSE(knob->record->in_gesture) << c.what;
    }
}

// Both buttons pressed in one event: the left press opens a gesture and the right one resets;
// the gesture is closed before the default is set, and the release closes nothing more.
TEST_F(EditorKnobs, LeftAndRightTogetherCloseTheGestureTheyOpened)
{
    knob->value = 0.25f;
    const juce::ModifierKeys both = kLeft.withFlags(juce::ModifierKeys::rightButtonModifier);
    knob->mouseDown(mouse(*knob, {20, 20}, both));
    knob->mouseDrag(mouse(*knob, {20, -20}, both));
    knob->mouseUp(mouse(*knob, {20, -20}, both));

    const std::vector<Host_Event> host = {
        {Host_Event::Begin}, {Host_Event::Value, 0.25f}, {Host_Event::End}, {Host_Event::Value, kMasterDefault}};
    EXPECT_EQ(log.events, host);
    EXPECT_EQ(knob_posts(), (std::vector<Host_Event>{{Host_Event::Press, 0.0f}, {Host_Event::Drag, kMasterDefault}}));
    EXPECT_FALSE(knob->record->in_gesture);
    EXPECT_FALSE(knob->host_gesture_open());
}

// Shift+click opens the value dialog at once (no loop runs): its panel is joined to the
// parameter only while it is open, and what is entered reaches the host as one gesture.
TEST_F(EditorKnobs, ShiftClickOpensTheValueDialogJoinedWhileOpen)
{
    juce::String title;
    juce::Component* content = nullptr;
    std::function<void()> close;
    value_dialog_seam::installed_launcher() = [&](juce::DialogWindow::LaunchOptions& options,
                                                  std::function<void()> closed) -> juce::Component*
    {
        title = options.dialogTitle;
        content = options.content.get();
        EXPECT_EQ(options.dialogBackgroundColour, juce::Colours::azure);
        EXPECT_TRUE(options.escapeKeyTriggersCloseButton);
        EXPECT_FALSE(options.resizable);
        close = std::move(closed);
        return nullptr;
    };

    Input_Value& panel = *knob->value_panel;
    EXPECT_EQ(panel.attachment, nullptr) << "a closed panel does not listen to the parameter";
    knob->mouseDown(mouse(*knob, {20, 20}, kLeft.withFlags(juce::ModifierKeys::shiftModifier)));
    knob->mouseUp(mouse(*knob, {20, 20}, kLeft));
    EXPECT_EQ(title, "Master Level");
    EXPECT_EQ(content, &panel);
    ASSERT_NE(panel.attachment, nullptr);
    EXPECT_TRUE(knob->posts->empty()) << "a dialog click is no press";
    EXPECT_TRUE(log.events.empty());

    // A value typed into the text box, in the parameter's own units.
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param);
    ASSERT_NE(ranged, nullptr);
    juce::Label* text_box = nullptr;
    for (juce::Component* child : panel.slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child)) text_box = label;
    ASSERT_NE(text_box, nullptr);
    text_box->setText(juce::String(ranged->convertFrom0to1(0.8f), 6), juce::sendNotificationSync);
    ASSERT_EQ(log.events.size(), 3u);
    EXPECT_EQ(log.events[0].kind, Host_Event::Begin);
    EXPECT_EQ(log.events[1].kind, Host_Event::Value);
    EXPECT_NEAR(log.events[1].value, 0.8f, 1e-4f);
    EXPECT_EQ(log.events[2].kind, Host_Event::End);

    ASSERT_TRUE(close);
    close();
    EXPECT_EQ(panel.attachment, nullptr);
    EXPECT_EQ(panel.getParentComponent(), knob);

    // On the MIDI-learn page a shift+click is a plain press.
    close = nullptr;
    knob->drag_kind = 2;
    knob->mouseDown(mouse(*knob, {20, 20}, kLeft.withFlags(juce::ModifierKeys::shiftModifier)));
    knob->mouseUp(mouse(*knob, {20, 20}, kLeft));
    EXPECT_FALSE(close);
    ASSERT_FALSE(knob->posts->empty());
    EXPECT_EQ(knob->posts->front()->code, cmd::KnobPress);
    value_dialog_seam::installed_launcher() = nullptr;
}

// An armed knob reports the pointer every 10 ms tick while it is inside and once when it
// leaves; an unarmed knob reports nothing.
TEST_F(EditorKnobs, ArmedKnobReportsThePointerOnEveryTick)
{
    juce::Point<float> pointer = root->localPointToGlobal(knob->getBounds().getCentre()).toFloat();
    const pointer_seam::Scripted scripted([&pointer] { return pointer; });
    const auto codes = [this]
    {
        std::vector<int> out;
        for (const COMMAND_POST* p : *knob->posts)
            out.push_back(p->code);
        knob->posts->clear();
        return out;
    };

    for (int i = 0; i < 5; ++i)
        knob->timerCallback();
    EXPECT_TRUE(codes().empty()) << "not armed";

    knob->blinking = true;
    for (int i = 0; i < 5; ++i)
        knob->timerCallback();
    EXPECT_EQ(codes(), std::vector<int>(5, cmd::DragEnterKnob));
    // The right and bottom edges lie outside.
    pointer = root->localPointToGlobal(knob->getBounds().getBottomRight()).toFloat();
    knob->timerCallback();
    knob->timerCallback();
    EXPECT_EQ(codes(), std::vector<int>{cmd::DragLeaveKnob});
    EXPECT_FALSE(knob->drop_hover);
}
// Dragging the information bar's frame slider moves the frame-start knob's host parameter as a
// drag of that knob would: one gesture from the press to the release, a value per drag step.
TEST_F(EditorKnobs, InfoBarSliderMovesTheFrameStartParameterInOneGesture)
{
    INFO_BARRE& bar = *root->info_bar;
    juce::AudioProcessorParameter* start = h.processor().getParameters()[root->exchange->knob_param[28]];
    zendra_test::Gesture_Log start_log;
    start->addListener(&start_log);

    bar.mouseDown(mouse(bar, {50, 8}, kLeft)); // left of the slider
    bar.mouseDrag(mouse(bar, {205, 8}, kLeft));
    bar.mouseUp(mouse(bar, {205, 8}, kLeft));
    EXPECT_TRUE(start_log.events.empty());
    EXPECT_FALSE(bar.slider_moved);

    bar.mouseDown(mouse(bar, {150, 8}, kLeft));
    EXPECT_TRUE(bar.slider_dragging);
    EXPECT_FALSE(bar.slider_moved) << "the press itself sets no value";
    bar.mouseDrag(mouse(bar, {205, 8}, kLeft));
    EXPECT_TRUE(bar.slider_moved);
    EXPECT_EQ(bar.slider_value, 0.5f);
    bar.mouseDrag(mouse(bar, {400, 30}, kLeft));
    bar.mouseDrag(mouse(bar, {-10, 8}, kLeft));
    bar.mouseUp(mouse(bar, {-10, 8}, kLeft));
    EXPECT_FALSE(bar.slider_dragging);
    EXPECT_EQ(bar.slider_value, 0.0f);
    start->removeListener(&start_log);

    const std::vector<Host_Event> host = {{Host_Event::Begin},
                                          {Host_Event::Value, 0.5f},
                                          {Host_Event::Value, 1.0f},
                                          {Host_Event::Value, 0.0f},
                                          {Host_Event::End}};
    EXPECT_EQ(start_log.events, host);
    EXPECT_FALSE(root->knob_component[28]->record->in_gesture);
}
// The framework's dialog, on a display: it opens at once, takes the input while it shows, and
// once escape closed it the panel lets go of the parameter and returns to its knob. A dialog
// still open when the editor closes goes with it.
class EditorKnobDialog : public EditorKnobs
{
protected:
    // A host application, so the framework installs its X error handlers (a bare X server
    // without a window manager rejects some window properties).
    static void SetUpTestSuite()
    {
        juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*>(nullptr); };
    }
    static void TearDownTestSuite() { juce::JUCEApplicationBase::createInstance = nullptr; }
};

TEST_F(EditorKnobDialog, ValueDialogWindowLetsGoOfTheParameterWhenClosed)
{
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";
    zendra_test::WindowAllocationsUnchecked unchecked; // the dialog is a real window
    const juce::ModifierKeys shift_left = kLeft.withFlags(juce::ModifierKeys::shiftModifier);
    Input_Value& panel = *knob->value_panel;

    knob->mouseDown(mouse(*knob, {20, 20}, shift_left));
    juce::Component::SafePointer<juce::DialogWindow> dialog(
        dynamic_cast<juce::DialogWindow*>(knob->value_dialog.getComponent()));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), "Master Level");
    EXPECT_TRUE(dialog->isCurrentlyModal());
    EXPECT_EQ(dialog->getContentComponent(), &panel);
    EXPECT_NE(panel.attachment, nullptr);

    EXPECT_TRUE(dialog->escapeKeyPressed());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(dialog, nullptr) << "the dialog deleted itself";
    EXPECT_EQ(knob->value_dialog, nullptr);
    EXPECT_EQ(panel.attachment, nullptr);
    EXPECT_EQ(panel.getParentComponent(), knob);

    knob->mouseDown(mouse(*knob, {20, 20}, shift_left));
    dialog = dynamic_cast<juce::DialogWindow*>(knob->value_dialog.getComponent());
    ASSERT_NE(dialog, nullptr);
    param->removeListener(&log);
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(dialog, nullptr);
    param->addListener(&log); // for the fixture's tear-down
}
} // namespace
