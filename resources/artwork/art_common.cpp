/*
 * Supplies the shared look of the artwork: family colours, fonts, panel and LED drawing, text and
 * pixel copying. The drawing functions paint into the graphics context they are given and keep no
 * state of their own. The only shared state is the pair of typefaces, which load_fonts must fill
 * before font is called. Raised and sunken surfaces use the same edge routine with its two colours
 * swapped.
 */
#include "art_common.h"

namespace art
{

juce::Colour accent(Family f)
{
    switch (f)
    {
    case Family::lfo:
        return juce::Colour(0xff6fd98c);
    case Family::oscillator:
        return juce::Colour(0xff4fb6ea);
    case Family::envelope:
        return juce::Colour(0xffeacb5a);
    case Family::filter:
        return juce::Colour(0xffef6b5d);
    case Family::effect:
        return juce::Colour(0xffb48cf2);
    case Family::master:
        return juce::Colour(0xfff29a46);
    }
    return juce::Colours::white;
}

// Zones without a case of their own, such as 8 to 12, count as effects.
Family zone_family(int zone)
{
    switch (zone)
    {
    case 0:
        return Family::lfo;
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
        return Family::oscillator;
    case 5:
        return Family::envelope;
    case 7:
        return Family::filter;
    case 13:
        return Family::master;
    default:
        return Family::effect;
    }
}

namespace
{
// Null until load_fonts has run; font builds every font from one of these two.
juce::Typeface::Ptr regular_face, bold_face;

juce::Typeface::Ptr load_face(const juce::File& file)
{
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data) || data.getSize() == 0) return nullptr;
    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}
} // namespace

void load_fonts(const juce::File& regular, const juce::File& bold)
{
    regular_face = load_face(regular);
    bold_face = load_face(bold);
    // Both faces are required: if either is missing or empty, the whole process ends with exit
    // code 1.
    if (regular_face == nullptr || bold_face == nullptr)
    {
        std::fprintf(stderr, "cannot load the font files %s and %s\n", regular.getFullPathName().toRawUTF8(),
                     bold.getFullPathName().toRawUTF8());
        std::exit(1);
    }
}

juce::Font font(float height, bool bold, float horizontal_scale)
{
    juce::Font f(bold ? bold_face : regular_face);
    return f.withHeight(height).withHorizontalScale(horizontal_scale);
}

namespace
{
// A one-pixel edge round `r`: `top_left` along the top and left sides, `bottom_right` along the others.
void bevel(juce::Graphics& g, juce::Rectangle<int> r, juce::Colour top_left, juce::Colour bottom_right)
{
    g.setColour(top_left);
    g.fillRect(r.getX(), r.getY(), r.getWidth(), 1);
    g.fillRect(r.getX(), r.getY(), 1, r.getHeight());
    // Drawn second, so this colour wins the two corners both pairs of strips share, top right and
    // bottom left. The -1 keeps the strips inside `r`: for x = 0 and width 10 the right one is
    // column 9.
    g.setColour(bottom_right);
    g.fillRect(r.getX(), r.getBottom() - 1, r.getWidth(), 1);
    g.fillRect(r.getRight() - 1, r.getY(), 1, r.getHeight());
}
} // namespace

void draw_panel(juce::Graphics& g, juce::Rectangle<int> r)
{
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(palette::panel_top), (float)r.getY(),
                                                     juce::Colour(palette::panel_bottom), (float)r.getBottom()));
    g.fillRect(r);
    // The edge goes on after the fill, which would otherwise cover it. Light on the top and left
    // makes the panel look raised.
    bevel(g, r, juce::Colour(palette::highlight), juce::Colour(palette::shadow));
}

void draw_inset(juce::Graphics& g, juce::Rectangle<int> r, juce::Colour fill)
{
    g.setColour(fill);
    g.fillRect(r);
    bevel(g, r, juce::Colour(palette::shadow), juce::Colour(palette::highlight));
}

void add_square_wave(juce::Path& p, juce::Rectangle<float> r, float from_y, float to_y)
{
    // One cycle, high half first. With `r` at 0,0 sized 10 by 4 and both end heights 2, the points
    // are (0,2), (0,0), (5,0), (5,4), (10,4), (10,2). Matching `to_y` to the next cycle's `from_y`
    // lets cycles join without a gap.
    p.startNewSubPath(r.getX(), from_y);
    p.lineTo(r.getX(), r.getY());
    p.lineTo(r.getCentreX(), r.getY());
    p.lineTo(r.getCentreX(), r.getBottom());
    p.lineTo(r.getRight(), r.getBottom());
    p.lineTo(r.getRight(), to_y);
}

void draw_title_rule(juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c)
{
    // The line fades from 85% opacity to nothing at the right end; it is one pixel high whatever
    // the height of `r`.
    g.setGradientFill(
        juce::ColourGradient::horizontal(c.withAlpha(0.85f), (float)r.getX(), c.withAlpha(0.0f), (float)r.getRight()));
    g.fillRect(r.getX(), r.getY(), r.getWidth(), 1);
}

void draw_led(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour hue, float level)
{
    // The alphas and blends below are computed from the level, so it must stay within 0..1.
    level = juce::jlimit(0.0f, 1.0f, level);
    const auto c = r.getCentre();
    const float radius = r.getWidth() * 0.5f;
    // halo first, so the lens sits on top of it
    if (level > 0.0f)
    {
        juce::ColourGradient halo(hue.withAlpha(0.55f * level), c.x, c.y, hue.withAlpha(0.0f), c.x + radius, c.y, true);
        g.setGradientFill(halo);
        g.fillEllipse(r);
    }
    // The lens leaves room for the halo: a width of 20 gives radius 10, 3 taken off each side, and
    // a lens 14 wide. The dark ellipse, 1.2 larger on each side, remains visible as its rim.
    const auto lens = r.reduced(radius * 0.3f);
    g.setColour(juce::Colour(palette::shadow));
    g.fillEllipse(lens.expanded(1.2f));
    // The unlit body is a dull, dark shade of the hue, so the LED keeps its colour at level 0; at
    // level 1 the body is the hue mixed 35% towards white.
    const auto off = hue.withSaturation(hue.getSaturation() * 0.45f).withBrightness(0.22f);
    const auto on = hue.interpolatedWith(juce::Colours::white, 0.35f * level);
    const auto body = off.interpolatedWith(on, level);
    juce::ColourGradient fill(body.brighter(0.4f + 0.4f * level), lens.getX() + lens.getWidth() * 0.35f,
                              lens.getY() + lens.getHeight() * 0.3f, body.darker(0.35f * (1.0f - level)),
                              lens.getRight(), lens.getBottom(), true);
    g.setGradientFill(fill);
    g.fillEllipse(lens);
    g.setColour(juce::Colours::white.withAlpha(0.12f + 0.3f * level));
    g.fillEllipse(lens.getX() + lens.getWidth() * 0.25f, lens.getY() + lens.getHeight() * 0.15f, lens.getWidth() * 0.4f,
                  lens.getHeight() * 0.3f);
}

bool text_fits(const juce::String& text, const juce::Font& f, juce::Rectangle<int> box)
{
    // The 0.01 allows for rounding in the font height, so a 12-pixel font still fits a 12-pixel
    // box.
    return f.getStringWidthFloat(text) <= (float)box.getWidth() && f.getHeight() <= (float)box.getHeight() + 0.01f;
}

void draw_text(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, const juce::Font& f,
               juce::Colour c, juce::Justification j)
{
    g.setFont(f);
    g.setColour(c);
    g.drawText(text, box, j, false);
}

juce::Image make_image(int w, int h, juce::Colour fill)
{
    // The image starts out cleared to transparent, so a transparent fill needs no second pass.
    juce::Image img(juce::Image::ARGB, w, h, true);
    if (!fill.isTransparent()) img.clear(img.getBounds(), fill);
    return img;
}

juce::Image copy_region(const juce::Image& src, juce::Rectangle<int> area)
{
    auto out = make_image(area.getWidth(), area.getHeight());
    blit(out, 0, 0, src, area);
    return out;
}

void blit(juce::Image& dst, int dx, int dy, const juce::Image& src, juce::Rectangle<int> area)
{
    // Pixels replace those in `dst`, alpha included, with no blending. Positions outside `src` are
    // skipped and leave `dst` as it was, so an area may reach past the source's edges.
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const int sx = area.getX() + x, sy = area.getY() + y;
            if (sx >= 0 && sy >= 0 && sx < src.getWidth() && sy < src.getHeight())
                dst.setPixelAt(dx + x, dy + y, src.getPixelAt(sx, sy));
        }
}

} // namespace art
