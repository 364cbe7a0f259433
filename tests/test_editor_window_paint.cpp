// What the controls draw at rest: the image cache is seeded with pictures in which every frame or
// pixel has its own colour, so a snapshot tells which source rectangle a control copied.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ZendraArtwork.h"
#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/DESTINATION.h"
#include "gui/components/KNOB.h"
#include "gui/components/OC_LFO_LIGHT.h"
#include "gui/components/OC_SEL.h"
#include "gui/components/ON_OFF.h"
#include "gui/components/ZONE.h"

namespace
{
juce::int64 key_of(const void* data)
{
    return static_cast<juce::int64>(reinterpret_cast<juce::pointer_sized_int>(data));
}

// Pixel colour of a picture cell: frame (column) f and row r of cells w x h.
juce::Colour cell_colour(int f, int r)
{
    return juce::Colour(static_cast<juce::uint8>(f * 3), static_cast<juce::uint8>(r * 8),
                        static_cast<juce::uint8>(200));
}

// Pixel colour of a window-sized picture at (x, y).
juce::Colour place_colour(int x, int y)
{
    return juce::Colour(static_cast<juce::uint8>(x & 0xff), static_cast<juce::uint8>(y & 0xff),
                        static_cast<juce::uint8>((x >> 8) * 16 + (y >> 8)));
}

juce::Image cells(int width, int height, int cell_w, int cell_h)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt(x, y, cell_colour(x / cell_w, y / cell_h));
    return image;
}

juce::Image places(int width, int height)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt(x, y, place_colour(x, y));
    return image;
}

class EditorPaint : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui_init;
    // Held here so the cache keeps them while the window paints.
    std::vector<juce::Image> seeded;

    void seed(const void* data, juce::Image image)
    {
        juce::ImageCache::addImageToCache(image, key_of(data));
        seeded.push_back(image);
    }

    void SetUp() override
    {
        seed(BinaryData::resource_RESOURCES_bmp10001_png, places(850, 558));
        seed(BinaryData::resource_RESOURCES_bmp10002_png, cells(2880, 675, 45, 45));
        seed(BinaryData::resource_RESOURCES_bmp10003_png, cells(2048, 960, 32, 32));
        seed(BinaryData::resource_RESOURCES_bmp10005_png, cells(1984, 74, 31, 74));
        seed(BinaryData::resource_RESOURCES_bmp10013_png, cells(368, 96, 16, 16));
        seed(BinaryData::resource_RESOURCES_bmp10014_png, cells(280, 70, 35, 35));
        seed(BinaryData::resource_RESOURCES_bmp10019_png, places(689, 325));
        window = std::make_unique<Zendra_Synth_GUI>(&params);
    }

    void TearDown() override
    {
        window.reset();
        seeded.clear();
        juce::ImageCache::releaseUnusedImages();
    }

    static juce::Colour pixel(juce::Component& c, int x, int y)
    {
        const juce::Image shot = c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
        return shot.getPixelAt(x, y);
    }

    std::vector<VARN_HOST_PARAM*> params = std::vector<VARN_HOST_PARAM*>(110, nullptr);
    std::unique_ptr<Zendra_Synth_GUI> window;
};

bool near(juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

juce::Colour mix(juce::Colour a, juce::Colour b, float t)
{
    return a.interpolatedWith(b, t);
}

// A knob at 0, 0.5 and 1 shows frame 0, 31 and 63 of its strip row; between frames it
// cross-fades; the hidden LFOs' knobs draw from the first LFO's rows.
TEST_F(EditorPaint, KnobsShowTheFrameOfTheirValueFromTheirStripRow)
{
    struct Case
    {
        int knob;
        float value;
        int frame, next;
        float fade; // opacity of `next` over `frame`
        int row;
    };
    const Case cases[] = {
        {25, 0.0f, 0, 0, 0.0f, 1}, // 45-pixel strip, row y 45
        {25, 0.5f, 31, 31, 0.0f, 1},  {25, 1.0f, 63, 63, 0.0f, 1}, {25, 0.25f, 15, 16, 0.5f, 1}, // p = 15.5
        {25, 0.75f, 47, 48, 0.0f, 1},                                                            // p = 47 exactly
        {26, 0.0f, 0, 0, 0.0f, 4},                                // 32-pixel strip, row y 128
        {26, 1.0f, 63, 63, 0.0f, 4},  {7, 0.5f, 31, 31, 0.0f, 1}, // LFO C send 2 draws with knob 1's row (y 32)
        {74, 1.0f, 63, 63, 0.0f, 0},                              // pitch wheel strip
        {74, 0.0f, 0, 0, 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        KNOB& knob = *window->knob_component[c.knob];
        knob.value = c.value;
        const juce::Colour expected = mix(cell_colour(c.frame, c.row), cell_colour(c.next, c.row), c.fade);
        const juce::Colour seen = pixel(knob, knob.getWidth() / 2, knob.getHeight() / 2);
        EXPECT_TRUE(near(seen, expected))
            << "knob " << c.knob << " at " << c.value << ": " << seen.toString() << " expected " << expected.toString();
    }
}

TEST_F(EditorPaint, KnobOfAnOffZoneIsVeiledOnlyWithTheMaskOption)
{
    KNOB& knob = *window->knob_component[65]; // zone 9
    knob.value = 0.5f;
    const juce::Colour bare = cell_colour(31, 608 / 32);
    EXPECT_TRUE(near(pixel(knob, 16, 16), bare));
    window->exchange->option[GUI_Exchange::kMaskUnusedPanels].on = true;
    EXPECT_TRUE(near(pixel(knob, 16, 16), bare.interpolatedWith(juce::Colours::black, 0.57f)));
    knob.zone_on = true;
    EXPECT_TRUE(near(pixel(knob, 16, 16), bare));
    KNOB& top = *window->knob_component[24]; // zone 0 is never masked
    top.value = 0.5f;
    EXPECT_TRUE(near(pixel(top, 22, 22), cell_colour(31, 0)));
}

// Controls that show the window behind them copy the skin from their own place; lights show the
// frame of their level; switches their lit sprite only while on.
TEST_F(EditorPaint, RestingControlsCopyTheirOwnSourceRectangles)
{
    DESTINATION& box = *window->destination_box[4]; // box 48 at (342, 388)
    EXPECT_TRUE(near(pixel(box, 0, 0), place_colour(342, 388)));
    OC_SEL& selector = *window->oc_selector[11]; // LFO B shape, hidden LFO: background only
    EXPECT_TRUE(near(pixel(selector, 3, 2), place_colour(408, 101)));

    OC_LFO_LIGHT& light = *window->light_component[9];
    EXPECT_TRUE(near(pixel(light, 8, 8), cell_colour(9, 0)));
    light.level = 1.0f;
    EXPECT_TRUE(near(pixel(light, 8, 8), cell_colour(9, 5)));
    light.level = 0.3f; // a = 1.5: frame 1, frame 2 at half
    EXPECT_TRUE(near(pixel(light, 8, 8), mix(cell_colour(9, 1), cell_colour(9, 2), 0.5f)));

    ON_OFF& delay = *window->zone_switch[10];
    EXPECT_EQ(pixel(delay, 10, 10).getAlpha(), 0);
    delay.on = true;
    // Column 6, 4 pixels in, from the lit row.
    EXPECT_TRUE(near(pixel(delay, 10, 10), cell_colour((6 * 35 + 4 + 10) / 35, 1)));
    ON_OFF& tube = *window->zone_switch[8];
    tube.on = true;
    EXPECT_EQ(pixel(tube, 10, 10).getAlpha(), 0);

    ZONE& osc2 = *window->zone_component[3];
    EXPECT_TRUE(near(pixel(osc2, 5, 7), place_colour(557, 142)));
    window->exchange->option[GUI_Exchange::kMaskUnusedPanels].on = true;
    EXPECT_TRUE(near(pixel(osc2, 5, 7), place_colour(185 + 5, 0 + 7))); // its darkened picture in the atlas
    ZONE& master = *window->zone_component[13];
    EXPECT_EQ(pixel(master, 5, 5).getAlpha(), 0);
}

TEST_F(EditorPaint, WindowSnapshotShowsTheSkinAtItsPlaces)
{
    const juce::Image shot = snapshot_window(&params);
    ASSERT_EQ(shot.getWidth(), 850);
    ASSERT_EQ(shot.getHeight(), 558);
    EXPECT_TRUE(near(shot.getPixelAt(700, 540), place_colour(700, 540))); // zone 12's own panel
    EXPECT_EQ(shot.getPixelAt(5, 200).getAlpha(), 255);
}
} // namespace
