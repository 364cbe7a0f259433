// The information bar's texts and slider, the page selector, the arrow and overlay buttons and
// the hold button: what a press leaves for their owner's timer and what they draw. The image
// cache is seeded with an atlas whose regions each have their own colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ZendraArtwork.h"
#include "gui/components/HOLD_BUTTON.h"
#include "gui/components/INFO_BARRE.h"
#include "gui/components/MAIN_SCREEN_SELECT.h"
#include "gui/components/MASTER_LIGHT.h"
#include "gui/components/TQ_Button.h"
#include "gui/components/Tube_Animation.h"
#include "tests/support/editor_events.h"

namespace
{
using zendra_test::mouse;

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
// The four colours are opaque and distinct, so an exact pixel match proves which atlas region was
// drawn, and a read from the wrong place shows kAtlasElsewhere.
const juce::Colour kAtlasElsewhere(0xff102030), kSliderBack(0xff40a040), kSliderBar(0xffe0e040), kHoldLit(0xffd04090);

// The fixture's members are built before SetUp runs, so JUCE is already initialised when the
// images are made.
class SmallControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The atlas: the slider background, the slider bar and the lit hold cell in colours of
        // their own.
        juce::Image atlas(juce::Image::ARGB, 910, 382, false);
        atlas.clear(atlas.getBounds(), kAtlasElsewhere);
        atlas.clear({161, 271, 173, 13}, kSliderBack);
        // This fill has to follow the background's, since both cover row 283 and the later one
        // wins. The bar is three pixels narrower, so even a full bar leaves some background to
        // sample on its right.
        atlas.clear({161, 283, 170, 9}, kSliderBar);
        atlas.clear({564, 35, 18, 18}, kHoldLit);
        seed(BinaryData::resource_RESOURCES_bmp10012_png, atlas);
        // This gives eight frames in one row (1120 / 140), while the next picture has eight frames
        // in each of two rows (144 / 18 and 134 / 67).
        seed(BinaryData::resource_RESOURCES_bmp10004_png, frames(1120, 111, 140, 111));
        seed(BinaryData::resource_RESOURCES_bmp10020_png, frames(144, 134, 18, 67));
    }
    void TearDown() override
    {
        // The cache only lets go of images nobody else references, so these references must be
        // dropped before the release call for the next test to start with an empty cache.
        seeded.clear();
        juce::ImageCache::releaseUnusedImages();
    }

    // At scale 1 a snapshot pixel has the same coordinates as the component's, and whatever a
    // non-opaque component leaves unpainted stays at alpha 0.
    static juce::Image shot(juce::Component& c) { return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f); }

    void seed(const void* data, const juce::Image& image)
    {
        // JUCE's ImageCache::getFromMemory uses the data's address as its hash code. Storing under
        // the same key makes such a lookup return the seeded picture instead of decoding the
        // resource.
        juce::ImageCache::addImageToCache(image,
                                          static_cast<juce::int64>(reinterpret_cast<juce::pointer_sized_int>(data)));
        // The extra reference keeps the cache from discarding the picture as unused while the test
        // runs.
        seeded.push_back(image);
    }

    // Colour of frame f in row r of a frame picture.
    static juce::Colour frame_colour(int f, int r)
    {
        // The channels fit in a byte for frames 0 to 7 and rows 0 to 2: frame 7 has red 230, but
        // frame 8 would need 260 and wrap. Neighbouring frames differ by 30 in red.
        return juce::Colour(static_cast<juce::uint8>(20 + 30 * f), static_cast<juce::uint8>(40 + 100 * r),
                            static_cast<juce::uint8>(200));
    }
    static juce::Image frames(int width, int height, int w, int h)
    {
        // The pixels start uninitialised, so the loops must fill the picture completely. They do
        // so here because the sizes are whole multiples of the frame size.
        juce::Image image(juce::Image::ARGB, width, height, false);
        for (int r = 0; r * h < height; ++r)
            for (int f = 0; f * w < width; ++f)
                image.clear({f * w, r * h, w, h}, frame_colour(f, r));
        return image;
    }

    juce::ScopedJuceInitialiser_GUI gui_init;
    std::vector<juce::Image> seeded;
};

// Blending and premultiplied alpha can shift a channel by a step or so. A tolerance of 2 absorbs
// that and still separates frames, which lie at least 30 apart.
bool near(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2 &&
           std::abs(a.getBlue() - b.getBlue()) <= 2 && std::abs(a.getAlpha() - b.getAlpha()) <= 2;
}

// The block includes the terminating zero, and the caller takes ownership by move. An empty string
// still gives a non-null one-byte block, which lets the cases tell empty text from no text.
juce::HeapBlock<char> text_block(const char* s)
{
    juce::HeapBlock<char> block(std::strlen(s) + 1);
    std::memcpy(block.get(), s, std::strlen(s) + 1);
    return block;
}

// The drag hint comes first, then the value text, then the page's own text.
TEST_F(SmallControls, InfoBarShowsItsTextsByPriority)
{
    struct Case
    {
        bool drag_hint;
        const char* info_text; // null none
        int page;
        bool oscillator_on;
        const char* preset_name; // null none
        bool modified;
        float frame_position;
        int frame_count;
        const char* text;
        // A value of -1 means that no number goes with the text.
        int number;
        bool slider;
    };
    // The frame number is the fraction of the position times the frame count, rounded down: 1.5
    // with 8 frames gives 4, 0.25 with 10 gives 2, and exactly 1.0 gives 0. An empty value text
    // falls through to the page's text, and the asterisks appear only when there is a preset name
    // to wrap.
    const Case cases[] = {
        {true, "CUTOFF 40", 4, true, "Pad", false, 0, 10, "PLEASE DRAG AND DROP TO DESTINATION.", -1, false},
        {false, "CUTOFF 40", 0, true, nullptr, false, 0, 10, "CUTOFF 40", -1, false},
        {false, "", 1, true, nullptr, false, 0, 10, "ENVELOPES", -1, false},
        {false, nullptr, 0, true, nullptr, false, 1.5f, 8, "FRAME ", 4, true},
        {false, nullptr, 0, true, nullptr, false, 1.0f, 8, "FRAME ", 0, true},
        {false, nullptr, 0, true, nullptr, false, 0.25f, 10, "FRAME ", 2, true},
        {false, nullptr, 0, false, nullptr, false, 0.5f, 10, "OSC 1 DISABLED", -1, false},
        {false, nullptr, 2, true, nullptr, false, 0, 10, "OPTION SETTINGS / LFOS", -1, false},
        {false, nullptr, 3, true, nullptr, false, 0, 10, "MIDI LEARN", -1, false},
        {false, nullptr, 4, true, "Warm Pad", false, 0, 10, "CURRENT PRESET: Warm Pad", -1, false},
        {false, nullptr, 4, true, "Warm Pad", true, 0, 10, "CURRENT PRESET: *Warm Pad*", -1, false},
        {false, nullptr, 4, true, nullptr, true, 0, 10, "", -1, false},
        {false, nullptr, 7, true, "Warm Pad", false, 0, 10, "", -1, false},
    };
    for (const Case& c : cases)
    {
        INFO_BARRE bar(nullptr);
        bar.drag_hint = c.drag_hint;
        if (c.info_text != nullptr) bar.info_text = text_block(c.info_text);
        bar.page = c.page;
        bar.oscillator_on = c.oscillator_on;
        if (c.preset_name != nullptr) bar.preset_name = text_block(c.preset_name);
        bar.preset_modified = c.modified;
        bar.frame_position = c.frame_position;
        bar.frame_count = c.frame_count;
        const INFO_BARRE::Line line = bar.shown_line();
        EXPECT_EQ(line.text, c.text) << c.text;
        EXPECT_EQ(line.number, c.number) << c.text;
        EXPECT_EQ(line.slider, c.slider) << c.text;
    }
}

// The slider's bar shows the fraction of the frame position (a full bar at exactly 1).
TEST_F(SmallControls, InfoBarSliderBarFollowsTheFramePosition)
{
    struct Case
    {
        float position;
        int bar; // pixels from x 122
    };
    // The full bar is 170 pixels, so a fraction of 0.5 gives 85. Position 1.0 fills the bar
    // although the frame number for it is 0.
    const Case cases[] = {{0.5f, 85}, {1.5f, 85}, {1.0f, 170}, {0.0f, 0}};
    for (const Case& c : cases)
    {
        INFO_BARRE bar(nullptr);
        bar.setSize(296, 19);
        // With the oscillator off the bar shows its disabled text and no slider.
        bar.oscillator_on = true;
        bar.frame_position = c.position;
        const juce::Image image = shot(bar);
        EXPECT_EQ(image.getPixelAt(121, 4), kSliderBack) << c.position;
        // Together with the next check this pins the bar's end to one pixel: for 85 pixels, x 206
        // is bar and x 207 is background. An empty bar has no last pixel to test.
        if (c.bar > 0) EXPECT_EQ(image.getPixelAt(122 + c.bar - 1, 9), kSliderBar) << c.position;
        EXPECT_EQ(image.getPixelAt(122 + c.bar, 9), kSliderBack) << c.position;
    }
}

TEST_F(SmallControls, PageSelectorRequestsThePageUnderThePressUnlessShown)
{
    struct Case
    {
        int y;
        int requested;
    };
    // Each page takes 39 pixels of height, capped at page 4: 117 / 39 gives 3, while 195 and 400
    // would exceed the cap. Both 38 and -5 count as page 0, which is already shown, so the request
    // stays at -1.
    const Case cases[] = {{195, 4}, {400, 4}, {39, 1}, {117, 3}, {38, -1}, {-5, -1}, {160, 4}};
    for (const Case& c : cases)
    {
        MAIN_SCREEN_SELECT selector;
        selector.setSize(36, 192);
        selector.mouseDown(mouse(selector, {10.0f, static_cast<float>(c.y)}, kLeft));
        EXPECT_EQ(selector.requested_page, c.requested) << c.y;
        EXPECT_EQ(selector.shown_page, 0) << "the page shows when the engine confirms it";
    }
}

// The click counts at the press, also when the release falls outside; the highlight follows the
// hover and press marks: overlays white at 0.13 and 0.4, arrows at alpha 102, 153 and 255.
TEST_F(SmallControls, ButtonsRaiseTheirClickAtThePressAndHighlightByState)
{
    TQ_Button overlay(0), arrow(2);
    overlay.setSize(20, 10);
    arrow.setSize(13, 13);
    struct Step
    {
        const char* what;
        // A member pointer lets the table name the handler to run; null leaves the button
        // untouched.
        void (TQ_Button::*event)(const juce::MouseEvent&);
        bool hover, pressed;
        int overlay_alpha, arrow_alpha;
    };
    // The steps build on each other, since the same two buttons go through all of them. The
    // drag-out row shows that the pressed mark outranks hover: the highlight stays at full
    // strength after hover is cleared.
    const Step steps[] = {
        {"rest", nullptr, false, false, 0, 102},
        {"enter", &TQ_Button::mouseEnter, true, false, 33, 153},
        {"press", &TQ_Button::mouseDown, true, true, 102, 255},
        {"drag out", &TQ_Button::mouseExit, false, true, 102, 255},
        {"release outside", &TQ_Button::mouseUp, true, false, 33, 153},
    };
    for (const Step& s : steps)
    {
        // The position (30, 30) lies outside both buttons, so the marks depend on which handler
        // runs and not on where the mouse is.
        for (TQ_Button* b : {&overlay, &arrow})
            if (s.event != nullptr) (b->*s.event)(mouse(*b, {30, 30}, kLeft));
        EXPECT_EQ(overlay.hover, s.hover) << s.what;
        EXPECT_EQ(overlay.pressed, s.pressed) << s.what;
        EXPECT_EQ(shot(overlay).getPixelAt(10, 5).getAlpha(), s.overlay_alpha) << s.what;
        // This pixel lies wholly inside the right-pointing triangle, away from its antialiased
        // edges.
        const juce::Colour inside = shot(arrow).getPixelAt(4, 6);
        EXPECT_NEAR(inside.getAlpha(), s.arrow_alpha, 1) << s.what;
    }
    // The marks are read after the release, which shows that they stay set until someone else
    // clears them.
    EXPECT_TRUE(overlay.clicked);
    EXPECT_TRUE(arrow.clicked);
}

// Each arrow's triangle spans its box with the tip on the side it points to.
TEST_F(SmallControls, ArrowTriangleFollowsItsSize)
{
    struct Case
    {
        int type;
        juce::Point<float> inside, outside;
    };
    // The inside point sits just behind the tip, and the outside point is in a corner on the same
    // side. A triangle pointing the opposite way would contain that corner and fail.
    const Case cases[] = {
        {1, {1.5f, 6.5f}, {1.5f, 1.5f}},
        {2, {11.5f, 6.5f}, {11.5f, 1.5f}},
        {3, {6.5f, 1.5f}, {1.5f, 1.5f}},
        {4, {6.5f, 11.5f}, {1.5f, 11.5f}},
    };
    for (const Case& c : cases)
    {
        TQ_Button button(c.type);
        button.setSize(13, 13);
        // A 13 pixel button gives a box from 0.5 to 12.5, so the outline runs through pixel
        // centres.
        EXPECT_EQ(button.arrow.getBounds(), juce::Rectangle<float>(0.5f, 0.5f, 12.0f, 12.0f)) << c.type;
        EXPECT_TRUE(button.arrow.contains(c.inside)) << c.type;
        EXPECT_FALSE(button.arrow.contains(c.outside)) << c.type;
    }
}

// Two presses within one tick flip the state twice and leave one mark for the window's timer.
// The lit cell shows only while held.
TEST_F(SmallControls, HoldButtonFlipsAndShowsTheLitCellWhileHeld)
{
    HOLD_BUTTON hold(nullptr);
    hold.setSize(18, 18);
    EXPECT_EQ(shot(hold).getPixelAt(9, 9).getAlpha(), 0);

    hold.mouseDown(mouse(hold, {9, 9}, kLeft));
    EXPECT_TRUE(hold.hold_state);
    EXPECT_TRUE(hold.hold_clicked);
    EXPECT_EQ(shot(hold).getPixelAt(9, 9), kHoldLit);

    // A right press flips the state as well. The state is back to false, yet the mark stays set
    // because the button does not clear it itself.
    hold.mouseDown(mouse(hold, {9, 9}, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    EXPECT_FALSE(hold.hold_state);
    EXPECT_TRUE(hold.hold_clicked);
    EXPECT_EQ(shot(hold).getPixelAt(9, 9).getAlpha(), 0);
}
// The tube's glow and the level lights cross-fade the frames of their level; a light reads its
// own channel's level.
TEST_F(SmallControls, TubeAndLevelLightsShowTheFramesOfTheirLevel)
{
    const auto mix = [](juce::Colour a, juce::Colour b, float t) { return a.interpolatedWith(b, t); };
    struct Tube_Case
    {
        bool active;
        float level;
        juce::Colour expected;
    };
    // The expected frame position is 1 + 4.6 * level * level. Level 1 gives 5.6, a 0.6 blend from
    // frame 5 to 6; the square root case gives 1.5, halfway between frames 1 and 2. An inactive
    // tube draws nothing even at full level.
    const Tube_Case tubes[] = {
        {true, 0.0f, frame_colour(1, 0)},
        {true, 1.0f, mix(frame_colour(5, 0), frame_colour(6, 0), 0.6f)},
        {true, std::sqrt(0.5f / 4.6f), mix(frame_colour(1, 0), frame_colour(2, 0), 0.5f)},
        {false, 1.0f, juce::Colours::transparentBlack},
    };
    for (const Tube_Case& c : tubes)
    {
        Tube_Animation tube(nullptr);
        tube.setSize(140, 111);
        tube.tube_active = c.active;
        tube.tube_level = c.level;
        const juce::Colour shown = shot(tube).getPixelAt(70, 55);
        EXPECT_TRUE(near(shown, c.expected)) << c.level << ": " << shown.toDisplayString(true);
    }

    struct Light_Case
    {
        int channel;
        float left, right;
        juce::Colour expected;
    };
    // The channel picks both the level and the picture row, and the two levels differ so that a
    // swap would show. Level 0.5 lands at 3.5, halfway between frames 3 and 4, while 0.9 already
    // shows the last frame.
    const Light_Case lights[] = {
        {0, 1.0f, 0.0f, frame_colour(7, 0)},
        {0, 0.0f, 1.0f, frame_colour(0, 0)},
        {1, 1.0f, 0.5f, mix(frame_colour(3, 1), frame_colour(4, 1), 0.5f)},
        {1, 0.0f, 0.9f, frame_colour(7, 1)},
    };
    for (const Light_Case& c : lights)
    {
        MASTER_LIGHT light(nullptr, c.channel);
        light.setSize(18, 67);
        light.level_left = c.left;
        light.level_right = c.right;
        const juce::Colour shown = shot(light).getPixelAt(9, 33);
        EXPECT_TRUE(near(shown, c.expected))
            << c.channel << " " << c.left << " " << c.right << ": " << shown.toDisplayString(true);
    }
}
} // namespace
