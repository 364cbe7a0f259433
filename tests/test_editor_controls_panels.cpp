// The LFO panel's arrow pad and step layer, the frame view's mouse record, the envelope drawing
// and the modulation overlay's trace: what their handlers leave for the window's timer and what
// their paints show.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZendraArtwork.h"
#include "engine/command_codes.h"
#include "gui/components/C_LFO_Arrows.h"
#include "gui/components/ENV_SCREEN_Bar.h"
#include "gui/components/ENV_SCREEN_Draw.h"
#include "gui/components/Frame_View_Animation.h"
#include "gui/components/Frame_View_Background.h"
#include "gui/components/LFO_Animation.h"
#include "gui/components/LFO_Graphic_Visualizer.h"
#include "gui/components/MAIN_SCREEN.h"
#include "tests/support/ControlWindow.h"

namespace
{
using namespace zendra_test;
using EditorPanels = ControlWindowTest;

// The pad is 54 x 54: a press picks the axis it lies further out on, measured from the exact
// centre (27.0), so a press 17 pixels left of it is "left" although 17 / 27 truncates to 0.
TEST_F(EditorPanels, ArrowPadPicksTheDirectionOfThePress)
{
    struct Case
    {
        const char* what;
        int x, y;
        juce::ModifierKeys mods;
        int direction;
    };
    const Case cases[] = {
        {"left quarter", 5, 27, kLeft, 1},
        {"inner left", 10, 27, kLeft, 1},
        {"right", 49, 27, kRight, 2},
        {"top quarter", 27, 3, kLeft, 3},
        {"bottom", 27, 50, kLeft, 4},
        {"centre counts as up", 27, 27, kLeft, 3},
        {"diagonal counts as up", 5, 5, kLeft, 3},
        {"lower diagonal counts as down", 5, 49, kLeft, 4},
        {"no button", 5, 27, kNoButton, 0},
    };
    C_LFO_Arrows& pad = *window->arrow_pad;
    ASSERT_EQ(pad.getWidth(), 54);
    ASSERT_EQ(pad.getHeight(), 54);
    for (const Case& c : cases)
    {
        pad.direction = 0;
        pad.mouseDown(mouse_at(pad, static_cast<float>(c.x), static_cast<float>(c.y), c.mods));
        EXPECT_EQ(pad.direction, c.direction) << c.what;
    }
    // An odd-sized pad has a half-pixel centre.
    EXPECT_EQ(C_LFO_Arrows::direction_at(2, 2, 5, 5), 3);
    EXPECT_EQ(C_LFO_Arrows::direction_at(1, 2, 5, 5), 1);
}

// One pending action: a press (605 for right or Ctrl), a release, or a drag when nothing waits.
TEST_F(EditorPanels, StepLayerKeepsOnePendingMouseAction)
{
    struct Event
    {
        char kind; // d down, g drag, u up
        int x, y;
        juce::ModifierKeys mods;
    };
    struct Case
    {
        const char* what;
        std::vector<Event> events;
        bool pending;
        int code, x, y;
    };
    const Case cases[] = {
        {"press", {{'d', 10, 20, kLeft}}, true, cmd::StepEditorPress, 10, 20},
        {"press then drag", {{'d', 10, 20, kLeft}, {'g', 30, 40, kLeft}}, true, cmd::StepEditorPress, 10, 20},
        {"right press", {{'d', 15, 5, kRight}}, true, cmd::StepEditorRightPress, 15, 5},
        {"ctrl press", {{'d', 16, 6, kCtrlLeft}}, true, cmd::StepEditorRightPress, 16, 6},
        {"both buttons", {{'d', 17, 7, kBothButtons}}, true, cmd::StepEditorRightPress, 17, 7},
        {"two drags", {{'g', 30, 40, kLeft}, {'g', 50, 60, kLeft}}, true, cmd::StepEditorDrag, 30, 40},
        {"press and release", {{'d', 10, 20, kLeft}, {'u', 12, 22, kLeft}}, true, cmd::StepEditorRelease, 12, 22},
        {"middle button",
         {{'d', 10, 20, juce::ModifierKeys(juce::ModifierKeys::middleButtonModifier)}},
         false,
         0,
         0,
         0},
    };
    LFO_Animation& layer = *window->lfo_animation;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        layer.mouse_pending = false;
        layer.mouse_code = 0;
        layer.mouse_x = layer.mouse_y = 0;
        for (const Event& e : c.events)
        {
            const juce::MouseEvent m = mouse_at(layer, static_cast<float>(e.x), static_cast<float>(e.y), e.mods);
            if (e.kind == 'd') layer.mouseDown(m);
            if (e.kind == 'g') layer.mouseDrag(m);
            if (e.kind == 'u') layer.mouseUp(m);
        }
        EXPECT_EQ(layer.mouse_pending, c.pending);
        EXPECT_EQ(layer.mouse_code, c.code);
        EXPECT_EQ(layer.mouse_x, c.x);
        EXPECT_EQ(layer.mouse_y, c.y);
    }
}

// The frame view merges its events into one record until the timer takes it.
TEST_F(EditorPanels, FrameViewMergesMouseEventsIntoOneRecord)
{
    Frame_View_Animation& view = *window->main_screen->frame_view_background->frame_view;
    const auto record = [&view]
    {
        std::string s = view.mouse_event ? "event" : "none";
        const std::pair<bool, const char*> flags[] = {
            {view.left_down, " left-down"}, {view.right_down, " right-down"}, {view.left_up, " left-up"},
            {view.right_up, " right-up"},   {view.mouse_moved, " moved"},     {view.mouse_entered, " entered"},
            {view.mouse_exited, " exited"}, {view.shift_held, " shift"},
        };
        for (const auto& f : flags)
            if (f.first) s += f.second;
        return s + " (" + std::to_string(view.mouse_x) + "," + std::to_string(view.mouse_y) + ")";
    };
    const auto clear = [&view]
    {
        view.mouse_event = view.mouse_moved = view.left_down = view.right_down = view.left_up = view.right_up =
            view.mouse_entered = view.mouse_exited = view.shift_held = false;
        view.mouse_x = view.mouse_y = 0;
    };
    const auto at = [&view](int x, int y, juce::ModifierKeys mods = kLeft)
    { return mouse_at(view, static_cast<float>(x), static_cast<float>(y), mods); };
    struct Case
    {
        const char* what;
        std::function<void()> events;
        const char* expected;
    };
    const Case cases[] = {
        {"press", [&] { view.mouseDown(at(10, 20)); }, "event left-down (10,20)"},
        {"press and drag", [&] { view.mouseDown(at(10, 20)), view.mouseDrag(at(30, 40)); },
         "event left-down moved (30,40)"},
        {"ctrl press", [&] { view.mouseDown(at(5, 6, kCtrlLeft)); }, "event right-down (5,6)"},
        {"ctrl press and release", [&] { view.mouseDown(at(5, 6, kCtrlLeft)), view.mouseUp(at(7, 8, kCtrlLeft)); },
         "event right-up (7,8)"},
        {"right drag and release keeps the move",
         [&] { view.mouseDown(at(5, 6, kRight)), view.mouseDrag(at(9, 9, kRight)), view.mouseUp(at(9, 9, kRight)); },
         "event right-up moved (9,9)"},
        {"move and leave keeps the last position",
         [&] { view.mouseMove(at(50, 60, kNoButton)), view.mouseExit(at(300, 60, kNoButton)); },
         "event moved exited (50,60)"},
        {"enter clears the buttons", [&] { view.mouseDown(at(1, 1)), view.mouseEnter(at(3, 4, kNoButton)); },
         "event entered (3,4)"},
        {"shift press", [&] { view.mouseDown(at(2, 3, kShiftLeft)); }, "event left-down shift (2,3)"},
    };
    for (const Case& c : cases)
    {
        clear();
        c.events();
        EXPECT_EQ(record(), c.expected) << c.what;
    }
}

class EnvelopeDrawing : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui_init;
    std::vector<juce::Image> seeded;
    std::unique_ptr<ENV_SCREEN_Draw> draw;

    // Each envelope's fill gradient in its own solid colour.
    static juce::Image solid(juce::Colour c)
    {
        juce::Image image(juce::Image::ARGB, 1, 150, true);
        juce::Graphics(image).fillAll(c);
        return image;
    }
    void seed(const void* data, juce::Image image)
    {
        juce::ImageCache::addImageToCache(image,
                                          static_cast<juce::int64>(reinterpret_cast<juce::pointer_sized_int>(data)));
        seeded.push_back(image);
    }
    void SetUp() override
    {
        seed(BinaryData::resource_RESOURCES_bmp10006_png, solid(juce::Colours::red));
        seed(BinaryData::resource_RESOURCES_bmp10007_png, solid(juce::Colours::lime));
        seed(BinaryData::resource_RESOURCES_bmp10008_png, solid(juce::Colours::blue));
        draw = std::make_unique<ENV_SCREEN_Draw>();
        draw->setBounds(0, 0, 296, 148);
    }
    void TearDown() override
    {
        draw.reset();
        seeded.clear();
        juce::ImageCache::releaseUnusedImages();
    }
    // Which envelopes' fill colour dominates column x of the bottom rows ("R", "G", "B").
    static std::string fills(const juce::Image& shot, int x)
    {
        const juce::Colour c = shot.getPixelAt(x, shot.getHeight() - 3);
        std::string s;
        if (c.getRed() > c.getGreen() + 60 && c.getRed() > c.getBlue() + 60) s += "R";
        if (c.getGreen() > c.getRed() + 60 && c.getGreen() > c.getBlue() + 60) s += "G";
        if (c.getBlue() > c.getRed() + 60 && c.getBlue() > c.getGreen() + 60) s += "B";
        return s;
    }
};

// With every stage knob at 0.5 and T = 16 each timed stage lasts 1 s at 13.6 pixels per second.
TEST_F(EnvelopeDrawing, StageEndsFollowTheKnobCopies)
{
    ENV_SCREEN_Draw::Stage_Ends x = draw->stage_ends(0);
    EXPECT_FLOAT_EQ(x.attack, 13.6f);
    EXPECT_FLOAT_EQ(x.hold, 27.2f);
    EXPECT_FLOAT_EQ(x.decay, 40.8f);
    EXPECT_NEAR(x.sustain, 55.624f, 1e-4f);
    EXPECT_NEAR(x.release, 69.224f, 1e-4f);

    // Envelope C's attack at 1.0 in a synced time mode: two bars at 120 BPM = 4 s.
    draw->knob_copy[50] = 1.0f;
    draw->knob_copy[51] = draw->knob_copy[52] = draw->knob_copy[54] = 0.0f;
    draw->time_mode = 2;
    EXPECT_DOUBLE_EQ(draw->time_scale(), 4.0);
    x = draw->stage_ends(2);
    EXPECT_FLOAT_EQ(x.attack, 4.0f * 13.6f);
    EXPECT_FLOAT_EQ(x.decay, 4.0f * 13.6f);
    EXPECT_NEAR(x.sustain, (4.0f + 0.33f * 4.0f + 0.1f) * 13.6f, 1e-3f);
    draw->time_mode = 4;
    EXPECT_DOUBLE_EQ(draw->time_scale(), 16.0);

    struct Step
    {
        int n, m;
    };
    for (const Step& s :
         {Step{2, 1}, Step{3, 2}, Step{5, 2}, Step{6, 3}, Step{40, 5}, Step{96, 7}, Step{99, 7}, Step{100, 10}})
        EXPECT_EQ(ENV_SCREEN_Draw::label_step(s.n), s.m) << s.n;
}

// The shown envelope fills its columns up to the end of its release; another envelope is drawn
// only while one of its sends is away from 0.5.
TEST_F(EnvelopeDrawing, ShownEnvelopeFillsItsColumnsAndOthersOnlyWhileInUse)
{
    const auto shot = [this] { return draw->createComponentSnapshot(draw->getLocalBounds(), true, 1.0f); };
    juce::Image image = shot();
    EXPECT_EQ(fills(image, 5), "R");
    EXPECT_EQ(fills(image, 64), "R"); // late in the release, which ends at 69.224
    EXPECT_EQ(fills(image, 70), "");
    for (int x = 0; x < 296; ++x)
        ASSERT_EQ(fills(image, x).find_first_of("GB"), std::string::npos) << x;

    // Envelope B's second send moves: its curve appears faintly; a long release takes it past A's.
    draw->knob_copy[42 + 6] = 1.0f;
    image = shot();
    EXPECT_EQ(fills(image, 100), "");
    draw->knob_copy[19] = 0.7f;
    image = shot();
    EXPECT_EQ(fills(image, 100), "G");
    EXPECT_EQ(fills(image, 5), "R");

    // Shown envelope C alone: blue, no red.
    draw->knob_copy[19] = 0.5f;
    draw->envelope = 2;
    image = shot();
    EXPECT_EQ(fills(image, 5), "B");
    for (int x = 0; x < 296; ++x)
        ASSERT_EQ(fills(image, x).find_first_of("RG"), std::string::npos) << x;
}

TEST_F(EnvelopeDrawing, TitleBarNamesTheShownEnvelope)
{
    ENV_SCREEN_Bar bar;
    bar.setBounds(0, 0, 296, 19);
    const auto white_pixels = [&bar]
    {
        const juce::Image shot = bar.createComponentSnapshot(bar.getLocalBounds(), true, 1.0f);
        int n = 0;
        for (int y = 1; y < 18; ++y)
            for (int x = 1; x < 295; ++x)
                n += shot.getPixelAt(x, y).getBrightness() > 0.8f ? 1 : 0;
        return n;
    };
    bar.envelope = 1;
    const int b = white_pixels();
    EXPECT_GT(b, 30);
    bar.envelope = 3;
    EXPECT_EQ(white_pixels(), 0);
}

// At position 1,000 the first point reads the trace at 1,000; the second (1,000 + 1,024 / 38)
// has wrapped to the start.
TEST(ModulationOverlay, TraceCycleStartsAtThePositionAndWraps)
{
    juce::ScopedJuceInitialiser_GUI gui_init;
    LFO_Graphic_Visualizer overlay(3, nullptr);
    for (int i = 0; i < LFO_Graphic_Visualizer::kTracePoints; ++i)
        overlay.trace[static_cast<size_t>(i)] = static_cast<float>(i) / 1024.0f;
    overlay.position = 1000;
    EXPECT_FLOAT_EQ(overlay.trace_value(1), 1000.0f / 1024.0f);
    const float t2 = 1000.0f + 1024.0f / 38.0f - 1024.0f;
    EXPECT_NEAR(overlay.trace_value(2), t2 / 1024.0f, 1e-5f);
    overlay.position = 0;
    EXPECT_NEAR(overlay.trace_value(20), 19.0f / 38.0f, 1e-5f);
}
// The box's top colour by kind: 0 envelope (yellowish), 2 the MIDI-learn page (blue), any other
// an LFO (green).
TEST(ModulationOverlay, BoxColourFollowsTheKind)
{
    juce::ScopedJuceInitialiser_GUI gui_init;
    LFO_Graphic_Visualizer overlay(3, nullptr);
    overlay.setSize(47, 37);
    struct Case
    {
        int kind;
        juce::uint32 top;
    };
    for (const Case& c : {Case{0, 0xcc777143}, Case{2, 0xcc436077}, Case{1, 0xcc437744}, Case{-1, 0xcc437744}})
    {
        overlay.kind = c.kind;
        const juce::Colour p = overlay.createComponentSnapshot(overlay.getLocalBounds(), true, 1.0f).getPixelAt(20, 1);
        const juce::Colour expected(c.top);
        EXPECT_NEAR(p.getRed(), expected.getRed(), 6) << c.kind;
        EXPECT_NEAR(p.getGreen(), expected.getGreen(), 6) << c.kind;
        EXPECT_NEAR(p.getBlue(), expected.getBlue(), 6) << c.kind;
    }
}
} // namespace
