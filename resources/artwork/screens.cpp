/*
 * Paints the bitmaps for the central screen, its pages and sliders, the drawing tools and the LFO
 * screen. The functions outside the unnamed namespaces each build one image, paint it through the
 * small helpers above them and return it; nothing is kept between calls. screen_atlas and
 * lfo_key_background also copy pixels out of the skin passed to them, so the skin has to be
 * finished first. Where several pictures share one image, a cell's position is its only address:
 * literal numbers in most places, and the lfo_screen_art constants and functions in lfo_sprites.
 */
#include "artwork.h"

#include <cmath>

namespace art
{
namespace
{
// One hue for each envelope, index 0 to 2. There is no check on the array itself;
// envelope_gradient clamps its argument before it reads here.
const juce::Colour kEnvelopeHues[3] = {juce::Colour(0xffeacb5a), juce::Colour(0xfff08c4c), juce::Colour(0xffe46f9a)};

// Mixes 5% of the tint into a dark blue-grey at the top edge and fades to the plain screen colour
// at the bottom. It leaves its gradient set as the current fill, so callers set their own colour
// before they draw anything else.
void fill_screen(juce::Graphics& g, juce::Rectangle<int> r, juce::Colour tint)
{
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xff10141a).interpolatedWith(tint, 0.05f),
                                                     (float)r.getY(), juce::Colour(palette::screen),
                                                     (float)r.getBottom()));
    g.fillRect(r);
}

// The one-pixel line lies inside r, on its outermost pixels. Anything painted there afterwards
// hides it, which is why the later fills start one pixel in or the frame is drawn last.
void frame_rect(juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c)
{
    g.setColour(c);
    g.drawRect(r, 1);
}

// A title band across a screen, text in the accent.
void title_band(juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, juce::Colour hue)
{
    g.setColour(hue.withAlpha(0.16f));
    g.fillRect(r);
    // The rule sits on the band's own bottom row, over the 16% tint, so the band is no taller than
    // r.
    g.setColour(hue.withAlpha(0.55f));
    g.fillRect(r.getX(), r.getBottom() - 1, r.getWidth(), 1);
    draw_text(g, text, r.withTrimmedLeft(4), font(10.0f, true), hue, juce::Justification::centredLeft);
}

// Paints the whole cell, not just the thumb: the two-pixel margin left and right and the one-pixel
// margin above and below get the screen colour. In a 17 x 25 cell the body is therefore 13 x 23.
void draw_thumb(juce::Graphics& g, juce::Rectangle<int> r, juce::Colour hue)
{
    g.setColour(juce::Colour(palette::screen));
    g.fillRect(r);
    const auto body = r.reduced(2, 1).toFloat();
    g.setGradientFill(juce::ColourGradient::horizontal(juce::Colour(0xff59606a), body.getX(), juce::Colour(0xff30353b),
                                                       body.getRight()));
    g.fillRoundedRectangle(body, 2.0f);
    g.setColour(hue);
    // Three grip lines, 4 pixels above the middle, on it and 4 below, inset 3 pixels from both
    // sides of the body.
    for (int i = -1; i <= 1; ++i)
        g.fillRect(body.getX() + 3.0f, body.getCentreY() + 4.0f * (float)i, body.getWidth() - 6.0f, 1.0f);
}

void arrow(juce::Graphics& g, juce::Rectangle<float> r, int direction, juce::Colour c)
{
    // direction: 0 up, 1 right, 2 down, 3 left
    juce::Path tri;
    // The tip is at y = -1 because y grows downwards; this is the "up" arrow in a box from -1 to
    // 1.
    tri.addTriangle(0.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f);
    // The turn has to come before the scaling. Quarter turns keep the triangle inside its square
    // of side 2, so the scaling then stretches it to fill r in all four directions. Scaled first,
    // a sideways arrow in a box that isn't square would get width and height swapped. Direction 1
    // sends the tip from (0, -1) to (1, 0), which is right.
    tri.applyTransform(juce::AffineTransform::rotation(juce::MathConstants<float>::halfPi * (float)direction)
                           .scaled(r.getWidth() * 0.5f, r.getHeight() * 0.5f)
                           .translated(r.getCentreX(), r.getCentreY()));
    g.setColour(c);
    g.fillPath(tri);
}

// Draws only the fixed parts of the page: two title bands and the field rows. Offsets count from
// r's corner, so the page can sit anywhere in an atlas, but they assume a page of at least 86
// rows, where the second band ends.
void draw_midi_page(juce::Graphics& g, juce::Rectangle<int> r)
{
    const auto hue = juce::Colour(0xff5088c5).brighter(0.3f);
    fill_screen(g, r, hue);
    frame_rect(g, r, juce::Colour(palette::screen_edge));
    title_band(g, {r.getX() + 1, r.getY() + 1, r.getWidth() - 2, 13}, "MIDI LEARN  -  ASSIGNMENT", hue);
    // the four editable fields of the binding block, as faint rows
    const int rows[][2] = {{29, 13}, {42, 12}, {54, 14}};
    for (const auto& row : rows)
    {
        g.setColour(juce::Colours::white.withAlpha(0.035f));
        // One pixel less than the row's height leaves a dark line between neighbours: the first
        // row fills 29 to 40, row 41 stays empty and the next one starts at 42.
        g.fillRect(r.getX() + 2, r.getY() + row[0], r.getWidth() - 4, row[1] - 1);
    }
    g.setColour(juce::Colour(palette::screen_edge));
    // Splits the first row at x = 193, which makes four fields out of three rows. Its 12 pixels
    // match that row's drawn height.
    g.fillRect(r.getX() + 193, r.getY() + 29, 1, 12);
    title_band(g, {r.getX() + 1, r.getY() + 73, r.getWidth() - 2, 13}, "HOW TO", hue);
}

// The bar takes rows 0 to 18, three rows of plain screen follow, and the list starts at 22. With
// the 170 rows screen_atlas passes, the list is 148 high, the same as the other central pages. The
// button is left without a caption, and the title window and list without text.
void draw_preset_page(juce::Graphics& g, juce::Rectangle<int> r)
{
    const auto hue = accent(Family::master);
    fill_screen(g, r, hue);
    // the bar: folder arrows, title window, preset arrows and the right-hand button
    const int x = r.getX(), y = r.getY();
    g.setColour(juce::Colour(0xff1b1f24));
    g.fillRect(x, y, r.getWidth(), 19);
    const auto label = juce::Colour(palette::label);
    arrow(g, {(float)x + 3.0f, (float)y + 5.0f, 8.0f, 8.0f}, 0, label);
    arrow(g, {(float)x + 16.0f, (float)y + 6.0f, 8.0f, 8.0f}, 2, label);
    draw_inset(g, {x + 26, y + 1, 163, 17}, juce::Colour(0xff0b0d10));
    arrow(g, {(float)x + 194.0f, (float)y + 5.0f, 9.0f, 9.0f}, 3, hue);
    arrow(g, {(float)x + 216.0f, (float)y + 5.0f, 9.0f, 9.0f}, 1, hue);
    const juce::Rectangle<int> button(x + 233, y + 1, 62, 17);
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xff4a4f57), (float)button.getY(),
                                                     juce::Colour(0xff2a2e34), (float)button.getBottom()));
    g.fillRoundedRectangle(button.toFloat(), 2.0f);
    g.setColour(hue.withAlpha(0.8f));
    g.drawRoundedRectangle(button.toFloat().reduced(0.5f), 2.0f, 1.0f);
    // the list frame and its scroll track
    const juce::Rectangle<int> list(x, y + 22, r.getWidth(), r.getHeight() - 22);
    frame_rect(g, list, juce::Colour(palette::screen_edge));
    g.setColour(juce::Colour(0xff15181c));
    // Eighteen pixels wide and one pixel clear of the right, top and bottom edges, so the track
    // doesn't cover the list frame drawn just before it.
    g.fillRect(list.getRight() - 19, list.getY() + 1, 18, list.getHeight() - 2);
}

// The ten draw tools: locked, sine, triangle, ellipse, square, line, noise, harmonic, smooth,
// pencil.
void draw_tool_glyph(juce::Graphics& g, juce::Rectangle<float> r, int tool, juce::Colour c)
{
    juce::Path p;
    const float x0 = r.getX(), x1 = r.getRight(), y0 = r.getY(), y1 = r.getBottom();
    const float w = r.getWidth(), h = r.getHeight(), ym = r.getCentreY();
    // Appends one cycle of fn to p as 24 straight pieces. fn gets t from 0 to 1 and should answer
    // within -1 to 1, where 1 reaches the top of r; the minus sign turns "up" into a smaller y.
    auto curve = [&](auto fn)
    {
        p.startNewSubPath(x0, ym - fn(0.0f) * h * 0.5f);
        for (int i = 1; i <= 24; ++i)
        {
            const float t = (float)i / 24.0f;
            p.lineTo(x0 + t * w, ym - fn(t) * h * 0.5f);
        }
    };
    const float twopi = juce::MathConstants<float>::twoPi;
    // Cases that break only leave an outline in p for the shared stroke at the end. The padlock
    // and the pencil need fills or another line width, so they paint themselves and return;
    // falling through would stroke them a second time.
    switch (tool)
    {
    case 0: // locked: a padlock
        g.setColour(c);
        g.fillRoundedRectangle(x0 + w * 0.15f, ym - 1.0f, w * 0.7f, h * 0.5f + 1.0f, 1.0f);
        // JUCE measures arc angles clockwise from twelve o'clock, so -90 to 90 degrees is the
        // upper half: the shackle, standing on the body's top edge.
        p.addCentredArc(r.getCentreX(), ym - 1.0f, w * 0.22f, h * 0.3f, 0.0f, -juce::MathConstants<float>::halfPi,
                        juce::MathConstants<float>::halfPi, true);
        g.strokePath(p, juce::PathStrokeType(1.4f));
        return;
    case 1:
        curve([&](float t) { return std::sin(t * twopi); });
        break;
    case 2:
        // Rises to 1 at a quarter, falls to -1 at three quarters and returns to 0. The pieces
        // meet: at 0.25 both 4t and 2 - 4t give 1, at 0.75 both 2 - 4t and 4t - 4 give -1.
        curve([](float t) { return t < 0.25f ? 4 * t : t < 0.75f ? 2 - 4 * t : 4 * t - 4; });
        break;
    case 3:
        p.addEllipse(r.reduced(0.5f, 2.0f));
        break;
    case 4:
        add_square_wave(p, r, ym, ym);
        break;
    case 5:
        p.startNewSubPath(x0, y1);
        p.lineTo(x1, y0);
        break;
    case 6:
        // A fixed formula instead of random numbers, so the icon comes out the same on every run.
        // From one sample to the next the sine moves on by about 2.5 radians, which makes the line
        // jump like noise.
        curve([](float t) { return std::sin(t * 61.0f) * std::cos(t * 23.0f); });
        break;
    case 7:
        // The fundamental plus its third harmonic. The two weights add up to 0.95, so the curve
        // can't leave the box.
        curve([&](float t) { return 0.6f * std::sin(t * twopi) + 0.35f * std::sin(3.0f * t * twopi); });
        break;
    case 8:
        // tanh flattens the peaks of a sine three times too tall into rounded shoulders; the
        // result stays below 0.9.
        curve([&](float t) { return std::tanh(3.0f * std::sin(t * twopi)) * 0.9f; });
        break;
    default: // pencil
        p.startNewSubPath(x0 + 1.0f, y1 - 1.0f);
        p.lineTo(x1 - 2.0f, y0 + 2.0f);
        g.setColour(c);
        g.strokePath(p, juce::PathStrokeType(3.0f));
        g.setColour(juce::Colour(0xfff2a541));
        g.fillEllipse(x0, y1 - 3.0f, 3.0f, 3.0f);
        return;
    }
    g.setColour(c);
    g.strokePath(p, juce::PathStrokeType(1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// One row of 296 x 19. The flag changes only the ten tool cells at the left, x = 0 to 189; the
// menu, import and movie buttons are painted the same in both rows.
void draw_tool_strip(juce::Graphics& g, int y0, bool highlighted)
{
    const auto hue = accent(Family::oscillator);
    const juce::Rectangle<int> strip(0, y0, 296, 19);
    g.setColour(juce::Colour(0xff1a1d22));
    g.fillRect(strip);
    for (int c = 0; c < 10; ++c)
    {
        const juce::Rectangle<int> cell(19 * c, y0, 19, 19);
        if (highlighted)
        {
            g.setColour(hue.withAlpha(0.35f));
            g.fillRect(cell.reduced(1));
            g.setColour(hue);
            g.drawRect(cell.reduced(1), 1);
        }
        else
            draw_inset(g, cell.reduced(1), juce::Colour(0xff111418));
        // Five pixels off each side of the 19-pixel cell leave a 9 x 9 glyph, clear of the cell's
        // border.
        draw_tool_glyph(g, cell.reduced(5).toFloat(), c,
                        highlighted ? juce::Colours::white : juce::Colour(palette::label_dim));
    }
    const auto label = juce::Colour(palette::label);
    // frame-set operations menu: three lines
    const juce::Rectangle<int> ops(199, y0 + 1, 18, 17);
    draw_inset(g, ops, juce::Colour(0xff22262c));
    g.setColour(label);
    for (int i = 0; i < 3; ++i)
        g.fillRect(ops.getX() + 4, ops.getY() + 4 + 4 * i, 10, 2);
    // sound-file import
    const juce::Rectangle<int> import(226, y0 + 1, 44, 17);
    draw_inset(g, import, juce::Colour(0xff22262c));
    draw_text(g, "IMPORT", import, font(10.0f, true, 0.85f), label);
    // movie arrows above, movie menu below
    draw_inset(g, {273, y0, 23, 9}, juce::Colour(0xff22262c));
    arrow(g, {276.0f, (float)y0 + 2.0f, 5.0f, 5.0f}, 3, hue);
    arrow(g, {288.0f, (float)y0 + 2.0f, 5.0f, 5.0f}, 1, hue);
    // Ten rows below the nine of the arrows' box: together they fill the strip's 19 rows exactly.
    draw_inset(g, {273, y0 + 9, 23, 10}, juce::Colour(0xff22262c));
    g.setColour(label);
    for (int i = 0; i < 4; ++i)
        g.fillRect(276 + 5 * i, y0 + 12, 3, 4);
}

// Fills a 36 x 36 cell with a key, a glyph and a name. page indexes hues and names unchecked, so
// it must be 0 to 4; the default case below stands for page 4, not for bad values. The margin
// around the key keeps whatever the image was filled with.
void draw_page_icon(juce::Graphics& g, juce::Rectangle<int> cell, int page, bool selected)
{
    const juce::Colour hues[5] = {accent(Family::oscillator), accent(Family::envelope), juce::Colour(palette::label),
                                  juce::Colour(0xff6fa3dd), accent(Family::master)};
    const auto hue = hues[page];
    const auto body = cell.reduced(2).toFloat();
    // The shadow goes first, one pixel lower, so an opaque key leaves just its lower edge showing.
    // A selected key is translucent, and there the shadow also darkens the hue from beneath.
    g.setColour(juce::Colour(palette::shadow));
    g.fillRoundedRectangle(body.translated(0.0f, 1.0f), 3.0f);
    g.setGradientFill(
        juce::ColourGradient::vertical(selected ? hue.withAlpha(0.45f) : juce::Colour(0xff353a41), body.getY(),
                                       selected ? hue.withAlpha(0.2f) : juce::Colour(0xff22252a), body.getBottom()));
    g.fillRoundedRectangle(body, 3.0f);
    g.setColour(selected ? hue : juce::Colours::white.withAlpha(0.1f));
    g.drawRoundedRectangle(body.reduced(0.5f), 3.0f, 1.0f);
    const auto ink = selected ? juce::Colours::white : hue.withAlpha(0.8f);
    // In a 36-pixel cell this box is 20 x 13 and ends at row 19, above the name that starts at row
    // 21. The envelope outline counts on that width: its fixed points go up to x = 18 before the
    // last one at the right edge.
    const juce::Rectangle<float> glyph(body.getX() + 6.0f, body.getY() + 4.0f, body.getWidth() - 12.0f, 13.0f);
    juce::Path p;
    switch (page)
    {
    case 0: // frames: one cycle of a waveform
        p.startNewSubPath(glyph.getX(), glyph.getCentreY());
        for (int i = 1; i <= 24; ++i)
        {
            const float t = (float)i / 24.0f;
            p.lineTo(glyph.getX() + t * glyph.getWidth(),
                     glyph.getCentreY() - glyph.getHeight() * 0.45f *
                                              (0.7f * std::sin(t * juce::MathConstants<float>::twoPi) +
                                               0.3f * std::sin(2.0f * t * juce::MathConstants<float>::twoPi)));
        }
        break;
    case 1: // an AHDSR outline
        p.startNewSubPath(glyph.getX(), glyph.getBottom());
        p.lineTo(glyph.getX() + 4.0f, glyph.getY());
        p.lineTo(glyph.getX() + 8.0f, glyph.getY());
        p.lineTo(glyph.getX() + 13.0f, glyph.getCentreY());
        p.lineTo(glyph.getX() + 18.0f, glyph.getCentreY());
        p.lineTo(glyph.getRight(), glyph.getBottom());
        break;
    case 2: // options: three sliders
        for (int i = 0; i < 3; ++i)
        {
            const float y = glyph.getY() + 2.0f + 4.5f * (float)i;
            p.startNewSubPath(glyph.getX(), y);
            p.lineTo(glyph.getRight(), y);
            // Handles at 25%, 50% and 75% of the width, so the three sliders look set to different
            // values. They join the same path as the lines and are therefore stroked, not filled.
            const float k = glyph.getX() + glyph.getWidth() * (0.25f + 0.25f * (float)i);
            p.addRectangle(k - 1.5f, y - 1.5f, 3.0f, 3.0f);
        }
        break;
    case 3: // MIDI: a round socket with five pins
        p.addEllipse(glyph.withSizeKeepingCentre(13.0f, 13.0f));
        for (int i = 0; i < 5; ++i)
        {
            // Gives -180, -135, -90, -45 and 0 degrees. With y growing downwards, -90 points up,
            // so the pins fan over the upper half of the socket, 4 pixels from its centre.
            const float a = juce::degreesToRadians(-90.0f + 45.0f * ((float)i - 2.0f));
            p.addEllipse(glyph.getCentreX() + std::cos(a) * 4.0f - 0.8f, glyph.getCentreY() + std::sin(a) * 4.0f - 0.8f,
                         1.6f, 1.6f);
        }
        break;
    default: // presets: a list
        for (int i = 0; i < 4; ++i)
        {
            const float y = glyph.getY() + 1.0f + 3.5f * (float)i;
            p.startNewSubPath(glyph.getX(), y);
            // The second line runs the full width and the others stop 5 pixels short, so the rows
            // read as entries of different length.
            p.lineTo(glyph.getRight() - (i == 1 ? 0.0f : 5.0f), y);
        }
        break;
    }
    g.setColour(ink);
    g.strokePath(p, juce::PathStrokeType(1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    static const char* const names[5] = {"OSC 1", "ENV", "OPT", "MIDI", "PRESET"};
    draw_text(g, names[page], {cell.getX(), cell.getY() + 21, cell.getWidth(), 11}, font(9.5f, true, 0.8f), ink);
}
} // namespace

// A strip one pixel wide and 150 high, made to be stretched sideways. An index out of range
// doesn't fail: -1 gives the first hue and 7 the third.
juce::Image envelope_gradient(int envelope)
{
    auto img = make_image(1, 150);
    juce::Graphics g(img);
    const auto hue = kEnvelopeHues[juce::jlimit(0, 2, envelope)];
    juce::ColourGradient fill(hue.withAlpha(0.95f), 0.0f, 0.0f, hue.darker(0.6f).withAlpha(0.18f), 0.0f, 150.0f, false);
    // The extra stop falls at 0.12 x 150 = row 18. Opacity drops from 95% to 75% over those first
    // rows and then fades slowly to 18%, which leaves a brighter edge at the top.
    fill.addColour(0.12, hue.withAlpha(0.75f));
    g.setGradientFill(fill);
    g.fillAll();
    return img;
}

namespace
{
// A 296 x 148 page of the central screen in the accent of `family`: the screen's fill, what
// `marks(g, hue)` draws on it, and the screen's edge.
template <typename Marks> juce::Image page_background(Family family, Marks&& marks)
{
    auto img = make_image(296, 148);
    juce::Graphics g(img);
    const auto hue = accent(family);
    fill_screen(g, img.getBounds(), hue);
    marks(g, hue);
    // Last, so that the edge stays whole even if the marks run out to the border.
    frame_rect(g, img.getBounds(), juce::Colour(palette::screen_edge));
    return img;
}
} // namespace

juce::Image frame_page_background()
{
    return page_background(Family::oscillator,
                           [](juce::Graphics& g, juce::Colour hue)
                           {
                               g.setColour(hue.withAlpha(0.07f));
                               // Cells of 37 pixels divide the page evenly, 296 / 37 = 8 across
                               // and 148 / 37 = 4 down. Starting at 37 and stopping before the far
                               // edge leaves out lines that would fall on the frame.
                               for (int x = 37; x < 296; x += 37)
                                   g.fillRect(x, 1, 1, 146);
                               for (int y = 37; y < 148; y += 37)
                                   g.fillRect(1, y, 294, 1);
                               g.setColour(hue.withAlpha(0.22f));
                               // The zero line, on row 74. The grid loop has already drawn a faint
                               // line there, and this stronger one lies on top of it.
                               g.fillRect(1, 74, 294, 1);
                           });
}

juce::Image envelope_page_background()
{
    return page_background(Family::envelope,
                           [](juce::Graphics& g, juce::Colour hue)
                           {
                               // the band where the drawing writes its seconds
                               g.setColour(hue.withAlpha(0.07f));
                               g.fillRect(1, 1, 294, 15);
                               g.setColour(hue.withAlpha(0.25f));
                               g.fillRect(1, 16, 294, 1);
                               g.setColour(juce::Colours::white.withAlpha(0.05f));
                               // Lines on rows 46, 79, 112 and 145; the last is just above the
                               // final row inside the frame.
                               for (int y = 46; y < 146; y += 33)
                                   g.fillRect(1, y, 294, 1);
                           });
}

// Cells lie apart on a 910 x 382 ground: the two pages side by side from row 79, the thumbs at the
// right, the hold key above and the frame slider below. A cell moved here must be moved wherever
// it is cut out as well.
juce::Image screen_atlas(const juce::Image& skin)
{
    auto img = make_image(910, 382, juce::Colour(palette::screen));
    juce::Graphics g(img);
    draw_midi_page(g, {0, 79, 296, 170});
    draw_preset_page(g, {296, 79, 296, 170});
    draw_thumb(g, {873, 76, 17, 25}, juce::Colour(palette::label_dim));
    draw_thumb(g, {890, 76, 17, 25}, accent(Family::master));

    // the lit hold key over the skin around it
    const auto hold = rect(layout::children[layout::kHoldButton].bounds);
    // The skin's own pixels go down first so that the corners and edges around the lit key match
    // the window. The cap is inset by 4 pixels like the unlit one in draw_small_buttons, with a
    // fainter glow 1.5 pixels wider around it.
    blit(img, 564, 35, skin, hold);
    draw_inset(g, {564, 35, 18, 18}, juce::Colour(0xff15171b));
    const auto hue = accent(Family::master);
    g.setColour(hue.withAlpha(0.4f));
    g.fillRoundedRectangle(juce::Rectangle<float>(564.0f, 35.0f, 18.0f, 18.0f).reduced(2.5f), 3.0f);
    g.setColour(hue);
    g.fillRoundedRectangle(juce::Rectangle<float>(564.0f, 35.0f, 18.0f, 18.0f).reduced(4.0f), 2.0f);

    // the information bar's frame slider: track 173 x 13 and bar 170 x 9; the bar's top row is
    // the track's bottom row, both a light edge
    const auto osc = accent(Family::oscillator);
    g.setColour(juce::Colour(0xff0a0c0f));
    g.fillRect(161, 271, 173, 13);
    g.setColour(juce::Colour(palette::shadow));
    g.fillRect(161, 271, 173, 1);
    g.setGradientFill(juce::ColourGradient::vertical(osc.brighter(0.3f), 284.0f, osc.darker(0.4f), 292.0f));
    // The bar's body, rows 284 to 291. Its ninth row is 283, the one shared with the track, so the
    // fill starts one row lower.
    g.fillRect(161, 284, 170, 8);
    g.setColour(osc.brighter(0.6f));
    // Has to follow the track's fill, which covers rows 271 to 283 and would hide this edge. It
    // takes the track's width of 173, not the bar's 170, because both pieces use the row.
    g.fillRect(161, 283, 173, 1);
    return img;
}

// Two tool strips of 19 rows and two icon rows of 36 add up to the 110 rows of the image. The
// plain state is always above the lit one, so switching state is only a shift down: 19 pixels for
// a tool, 36 for a page icon.
juce::Image tools_and_page_icons()
{
    auto img = make_image(296, 110, juce::Colour(0xff16191d));
    juce::Graphics g(img);
    draw_tool_strip(g, 0, false);
    draw_tool_strip(g, 19, true);
    for (int page = 0; page < 5; ++page)
    {
        draw_page_icon(g, {36 * page, 38, 36, 36}, page, false);
        draw_page_icon(g, {36 * page, 74, 36, 36}, page, true);
    }
    return img;
}

// Starts from the LFO screen as the skin shows it, with bezel and grid, so the two backgrounds
// line up exactly when one replaces the other. The tint stays one pixel inside, which leaves the
// outermost ring as it is in the skin.
juce::Image lfo_key_background(const juce::Image& skin)
{
    const auto place = rect(layout::children[layout::kLfoPage].bounds);
    auto img = copy_region(skin, place);
    juce::Graphics g(img);
    // key-tracking rates: the same screen warmed towards the selectors' key colour
    g.setColour(juce::Colour(0xffffc864).withAlpha(0.08f));
    g.fillRect(img.getBounds().reduced(1));
    g.setColour(juce::Colour(0xffffc864).withAlpha(0.35f));
    g.drawRect(img.getBounds().reduced(1), 1);
    return img;
}

juce::Image lfo_fill_strips()
{
    using namespace lfo_screen_art;
    auto img = make_image(kFillWidth, kFillHeight);
    juce::Graphics g(img);
    const juce::Colour hues[2] = {accent(Family::lfo), juce::Colour(0xffffc864)};
    for (int c = 0; c < 2; ++c)
    {
        // Each column is a fill one pixel wide: column 0 in the LFO accent, column 1 in the warm
        // key-tracking colour that lfo_key_background uses. The image has to be at least two
        // pixels wide for both.
        juce::ColourGradient fill(hues[c].withAlpha(0.45f), 0.0f, 0.0f, hues[c].withAlpha(0.08f), 0.0f,
                                  (float)kFillHeight, false);
        g.setGradientFill(fill);
        g.fillRect(c, 0, 1, kFillHeight);
    }
    return img;
}

juce::Image lfo_sprites()
{
    using namespace lfo_screen_art;
    auto img = make_image(kAtlasWidth, kAtlasHeight);
    juce::Graphics g(img);
    static const char* const types[4] = {"SYNC BI.", "VOICE BI.", "SYNC UNI", "VOICE UNI."};
    for (int t = 0; t < 4; ++t)
    {
        // The cell comes from lfo_screen_art by the same index as the text, so reordering types
        // changes which caption a type shows.
        const auto c = type_label(t);
        draw_text(g, types[t], {c.x, c.y, c.w, c.h}, font(10.5f, true), juce::Colours::white,
                  juce::Justification::centredLeft);
    }
    const auto hue = accent(Family::lfo);
    for (int o = -2; o <= 2; ++o)
    {
        const auto c = octave_icon(o);
        const juce::Rectangle<float> r((float)c.x, (float)c.y, (float)c.w, (float)c.h);
        if (o == 0)
        {
            g.setColour(juce::Colour(palette::label_dim));
            g.fillEllipse(r.withSizeKeepingCentre(3.0f, 3.0f));
            continue;
        }
        const int n = std::abs(o);
        for (int i = 0; i < n; ++i)
        {
            // Upward arrows stack from the cell's top and downward ones from its bottom. For o = 2
            // they start 0 and 3 pixels below the top; for o = -2 they start 3 and 6 pixels above
            // the bottom.
            const float y = o > 0 ? r.getY() + 3.0f * (float)i : r.getBottom() - 3.0f * (float)(i + 1);
            arrow(g, {r.getX(), y, 7.0f, 3.0f}, o > 0 ? 0 : 2, o > 0 ? hue : juce::Colour(0xffffc864));
        }
    }
    const auto& bg = kStepBackground;
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colours::white.withAlpha(0.09f), (float)bg.y,
                                                     juce::Colours::white.withAlpha(0.03f), (float)(bg.y + bg.h)));
    g.fillRect(bg.x, bg.y, bg.w, bg.h);
    g.setColour(juce::Colours::white.withAlpha(0.22f));
    g.fillRect(kStepSeparator.x, kStepSeparator.y, kStepSeparator.w, kStepSeparator.h);
    g.setColour(hue);
    g.fillRect(kNoteMarker.x, kNoteMarker.y, kNoteMarker.w, kNoteMarker.h);
    g.setColour(hue.brighter(0.6f));
    // A lighter top row over the marker just filled; painted before it, the row would vanish.
    g.fillRect(kNoteMarker.x, kNoteMarker.y, kNoteMarker.w, 1);
    g.setColour(juce::Colour(0xffffc864));
    g.fillRect(kFlagMark.x, kFlagMark.y, kFlagMark.w, kFlagMark.h);
    return img;
}

} // namespace art
