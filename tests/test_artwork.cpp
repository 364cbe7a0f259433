// The generated editor images: the sizes the components read them at, the darkened zones
// matching the skin, knob frames pointing where their frame number says, and graded lights.

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <cmath>

#include "ZendraArtwork.h"
#include "gui/layout_tables.h"

namespace
{
juce::Image load(const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom(data, (size_t)size);
}

// Expands to three initialisers, the name as text, the data and its byte count, so they must match
// the order of the first three members of Image_Case.
#define ZENDRA_IMAGE(name) #name, BinaryData::name, BinaryData::name##Size

struct Image_Case
{
    const char* name;
    const char* data;
    int size;
    int width, height;
};

// Sheet sizes are whole multiples of the frames cut from them below: 2880 is 64 knob frames of 45
// pixels, 1120 is 8 tube frames of 140, and 144 by 134 is 8 meter steps of 18 in two rows of 67.
const Image_Case kImages[] = {
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10001_png), 850, 558},
    {ZENDRA_IMAGE(resource_RESOURCES_random_png), 61, 69},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10002_png), 2880, 675},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10003_png), 2048, 960},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10004_png), 1120, 111},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10005_png), 1984, 74},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10006_png), 1, 150},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10007_png), 1, 150},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10008_png), 1, 150},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10009_png), 296, 148},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10010_png), 140, 91},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10011_png), 296, 148},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10012_png), 910, 382},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10013_png), 368, 96},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10014_png), 280, 70},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10015_png), 296, 110},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10016_png), 2, 91},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10017_png), 129, 123},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10019_png), 689, 325},
    {ZENDRA_IMAGE(resource_RESOURCES_bmp10020_png), 144, 134},
};

float brightness(const juce::Image& img, int x, int y)
{
    return img.getPixelAt(x, y).getPerceivedBrightness();
}

// The rectangle must not be empty, as the sum is divided by its area. It must also lie inside the
// image, because pixels outside read as transparent black and would pull the mean down.
float mean_brightness(const juce::Image& img, juce::Rectangle<int> r)
{
    double sum = 0.0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            sum += brightness(img, x, y);
    return (float)(sum / (double)(r.getWidth() * r.getHeight()));
}

// Brightest pixel on a short ray from the frame's centre, at radii inside the knob's cap.
float ray_brightness(const juce::Image& strip, int frame, int size, int row_y, float degrees)
{
    // Angles run clockwise from straight up: x takes the sine and y the negated cosine because
    // image rows grow downwards. 90 degrees therefore points right.
    const float a = juce::degreesToRadians(degrees);
    const float cx = (float)(frame * size) + (float)size * 0.5f, cy = (float)row_y + (float)size * 0.5f;
    float best = 0.0f;
    // A 45 pixel frame is sampled from radius 5.4 up to 10.8 in half-pixel steps. Taking the
    // maximum lets a thin line count even when some samples miss it.
    for (float r = (float)size * 0.12f; r <= (float)size * 0.24f; r += 0.5f)
        best = juce::jmax(
            best, brightness(strip, (int)std::floor(cx + std::sin(a) * r), (int)std::floor(cy - std::cos(a) * r)));
    return best;
}

// Exact comparison of two square frames in the same row; the first differing pixel settles it.
bool frames_equal(const juce::Image& strip, int size, int row_y, int f1, int f2)
{
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (strip.getPixelAt(f1 * size + x, row_y + y) != strip.getPixelAt(f2 * size + x, row_y + y)) return false;
    return true;
}
} // namespace

TEST(Artwork, EveryImageDecodesAtTheSizeItsReaderNeeds)
{
    for (const auto& c : kImages)
    {
        const auto img = load(c.data, c.size);
        // An undecodable image ends the test here, while a wrong size is only recorded so that the
        // remaining images are still checked.
        ASSERT_TRUE(img.isValid()) << c.name;
        EXPECT_EQ(img.getWidth(), c.width) << c.name;
        EXPECT_EQ(img.getHeight(), c.height) << c.name;
    }
    EXPECT_GT(BinaryData::DejaVuSans_ttfSize, 10000);
    EXPECT_GT(BinaryData::DejaVuSansBold_ttfSize, 10000);
    EXPECT_NE(juce::Typeface::createSystemTypefaceFor(BinaryData::DejaVuSansBold_ttf,
                                                      (size_t)BinaryData::DejaVuSansBold_ttfSize),
              nullptr);
}

TEST(Artwork, MaskedAtlasIsTheSkinDarkenedAtEveryZonesPlace)
{
    const auto skin =
        load(BinaryData::resource_RESOURCES_bmp10001_png, BinaryData::resource_RESOURCES_bmp10001_pngSize);
    const auto atlas =
        load(BinaryData::resource_RESOURCES_bmp10019_png, BinaryData::resource_RESOURCES_bmp10019_pngSize);
    const int maskable[] = {1, 3, 4, 6, 7, 8, 9, 10, 11, 12};
    for (int z : maskable)
    {
        const auto& zone = layout::zones[z];
        // A zone may end exactly at the atlas edge but not beyond it, or the loop below would
        // compare the skin with pixels that do not exist.
        ASSERT_LE(zone.masked_x + zone.bounds.w, atlas.getWidth()) << z;
        ASSERT_LE(zone.masked_y + zone.bounds.h, atlas.getHeight()) << z;
        // Largest error over all pixels and the three colour channels, so a bad zone gives one
        // failure instead of thousands.
        int worst = 0;
        for (int y = 0; y < zone.bounds.h; ++y)
            for (int x = 0; x < zone.bounds.w; ++x)
            {
                const auto s = skin.getPixelAt(zone.bounds.x + x, zone.bounds.y + y);
                const auto m = atlas.getPixelAt(zone.masked_x + x, zone.masked_y + y);
                // A skin value of 201 gives 86.43, rounded to 86, so the atlas may hold 85 to 87
                // under the tolerance of 1 checked after the loops.
                worst = juce::jmax(worst, std::abs((int)m.getRed() - (int)std::lround(s.getRed() * 0.43)));
                worst = juce::jmax(worst, std::abs((int)m.getGreen() - (int)std::lround(s.getGreen() * 0.43)));
                worst = juce::jmax(worst, std::abs((int)m.getBlue() - (int)std::lround(s.getBlue() * 0.43)));
            }
        EXPECT_LE(worst, 1) << "zone " << z;
    }
}

TEST(Artwork, KnobFramesPointAtTheirAngleAndDiffer)
{
    struct Strip
    {
        const char* data;
        int size_bytes, frame, row_y;
    };
    // The last number is the top of the pointer row in pixels: 495 is row 11 of 45, and 608 is row
    // 19 of 32, both counted from 0.
    const Strip strips[] = {
        {BinaryData::resource_RESOURCES_bmp10002_png, BinaryData::resource_RESOURCES_bmp10002_pngSize, 45, 495},
        {BinaryData::resource_RESOURCES_bmp10003_png, BinaryData::resource_RESOURCES_bmp10003_pngSize, 32, 608},
    };
    for (const auto& s : strips)
    {
        const auto strip = load(s.data, s.size_bytes);
        // Both ends and the middle must differ pairwise, which catches a strip that repeats one
        // picture.
        EXPECT_FALSE(frames_equal(strip, s.frame, s.row_y, 0, 31));
        EXPECT_FALSE(frames_equal(strip, s.frame, s.row_y, 31, 63));
        EXPECT_FALSE(frames_equal(strip, s.frame, s.row_y, 0, 63));
        for (int f : {0, 16, 31, 47, 63})
        {
            // 64 frames spread 270 degrees evenly, from -135 at frame 0 to 135 at frame 63. Frame
            // 16 lands at about -66.4 and frame 31 at about -2.1, so no frame points exactly up.
            const float angle = -135.0f + (float)f * 270.0f / 63.0f;
            const float along = ray_brightness(strip, f, s.frame, s.row_y, angle);
            // the pointer is a near-white line; across it and behind it lies the dark cap
            EXPECT_GT(along, 0.85f) << "frame " << f;
            EXPECT_LT(ray_brightness(strip, f, s.frame, s.row_y, angle + 90.0f), 0.5f) << "frame " << f;
            // The opposite side is tested too, because a line drawn right across the cap would
            // pass the check at 90 degrees.
            EXPECT_LT(ray_brightness(strip, f, s.frame, s.row_y, angle + 180.0f), 0.5f) << "frame " << f;
        }
    }
}

TEST(Artwork, LightsBrightenFrameByFrameAndLitSpritesStandOut)
{
    const auto lights =
        load(BinaryData::resource_RESOURCES_bmp10013_png, BinaryData::resource_RESOURCES_bmp10013_pngSize);
    // Each light is a column of six 16 pixel frames, so k stops at 4 to keep k + 1 on the last
    // one. The 0.01 margin demands a real rise in brightness at each step.
    for (int i = 0; i < layout::kLightCount; ++i)
        for (int k = 0; k < 5; ++k)
            EXPECT_LT(mean_brightness(lights, {16 * i, 16 * k, 16, 16}) + 0.01f,
                      mean_brightness(lights, {16 * i, 16 * (k + 1), 16, 16}))
                << "light " << i << " frame " << k;

    // each lit switch and each tube and meter step is brighter than the one before it
    const auto switches =
        load(BinaryData::resource_RESOURCES_bmp10014_png, BinaryData::resource_RESOURCES_bmp10014_pngSize);
    // Each column holds its unlit picture in the top 35 rows and the lit one directly below.
    for (int c = 0; c < 8; ++c)
        EXPECT_LT(mean_brightness(switches, {35 * c, 0, 35, 35}) + 0.02f,
                  mean_brightness(switches, {35 * c, 35, 35, 35}))
            << "switch column " << c;
    const auto tube =
        load(BinaryData::resource_RESOURCES_bmp10004_png, BinaryData::resource_RESOURCES_bmp10004_pngSize);
    const auto meters =
        load(BinaryData::resource_RESOURCES_bmp10020_png, BinaryData::resource_RESOURCES_bmp10020_pngSize);
    // Eight frames give seven neighbouring pairs. No margin is added here, so any rise in the mean
    // passes but equal frames fail.
    for (int f = 0; f < 7; ++f)
    {
        EXPECT_LT(mean_brightness(tube, {140 * f, 0, 140, 111}), mean_brightness(tube, {140 * (f + 1), 0, 140, 111}))
            << "tube frame " << f;
        // The meter sheet stacks two rows of 67 pixels, and each must brighten on its own.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LT(mean_brightness(meters, {18 * f, 67 * ch, 18, 67}),
                      mean_brightness(meters, {18 * (f + 1), 67 * ch, 18, 67}))
                << "meter frame " << f;
    }
}
