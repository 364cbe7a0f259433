#pragma once

// Shared drawing vocabulary of the artwork generator: the palette, the section families and
// their accents, the one font, and the small drawing steps every image is built from (panels
// with one-pixel highlights and shadows, recessed screens, LEDs, text that must fit its box).

#include <juce_graphics/juce_graphics.h>

#include "gui/layout_tables.h"

namespace art
{

// Dark graphite panels; every value is opaque ARGB.
namespace palette
{
constexpr juce::uint32 window = 0xff111316;
constexpr juce::uint32 panel_top = 0xff2a2e34;
constexpr juce::uint32 panel_bottom = 0xff202328;
constexpr juce::uint32 highlight = 0xff41474f;
constexpr juce::uint32 shadow = 0xff0a0b0d;
constexpr juce::uint32 screen = 0xff0c0e11;
constexpr juce::uint32 screen_edge = 0xff343a42;
constexpr juce::uint32 label = 0xffdfe3e8;
constexpr juce::uint32 label_dim = 0xffa3abb5;
constexpr juce::uint32 plate_top = 0xffd3d7dc;
constexpr juce::uint32 plate_bottom = 0xffaeb4bb;
} // namespace palette

enum class Family
{
    lfo,
    oscillator,
    envelope,
    filter,
    effect,
    master
};

juce::Colour accent(Family f);
Family zone_family(int zone);

// The typeface of every text, loaded from the font files given on the command line.
void load_fonts(const juce::File& regular, const juce::File& bold);
juce::Font font(float height, bool bold, float horizontal_scale = 1.0f);

inline juce::Rectangle<int> rect(const layout::Rect& r)
{
    return {r.x, r.y, r.w, r.h};
}
inline juce::Rectangle<float> rectf(const layout::Rect& r)
{
    return rect(r).toFloat();
}

// A raised panel: vertical graphite gradient, a one-pixel highlight on the top and left edges
// and a one-pixel shadow on the bottom and right edges. The gradient runs in y only, so any two
// places at the same height of one panel have the same pixels.
void draw_panel(juce::Graphics& g, juce::Rectangle<int> r);
// A recessed area (screen, display window): dark fill, shadow above and left, highlight below
// and right.
void draw_inset(juce::Graphics& g, juce::Rectangle<int> r, juce::Colour fill = juce::Colour(palette::screen));
// A square wave's outline across `r`: from (left, from_y) up to the top, down to the bottom at the
// centre, and up on the right to to_y.
void add_square_wave(juce::Path& p, juce::Rectangle<float> r, float from_y, float to_y);
// A thin accent line under a section title.
void draw_title_rule(juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c);

// A round LED: unlit bezel at level 0, fully lit with a soft halo at level 1.
void draw_led(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour hue, float level);

// Text in the one font; returns false when it does not fit its box at that size.
bool text_fits(const juce::String& text, const juce::Font& f, juce::Rectangle<int> box);
void draw_text(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, const juce::Font& f,
               juce::Colour c, juce::Justification j = juce::Justification::centred);

juce::Image make_image(int w, int h, juce::Colour fill = juce::Colours::transparentBlack);
juce::Image copy_region(const juce::Image& src, juce::Rectangle<int> area);
// Copies `area` of src to (dx, dy) of dst, pixel for pixel.
void blit(juce::Image& dst, int dx, int dy, const juce::Image& src, juce::Rectangle<int> area);

} // namespace art
