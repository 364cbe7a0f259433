/*
 * Paints the panel's controls with JUCE vector shapes and arranges their states as grids of
 * frames. The strip builders copy a patch of the skin into a cell and paint the control over it,
 * so a frame carries its own surroundings. draw_unlit_controls instead paints the resting state
 * into the skin itself, using the same painters and window positions; a control moved in one place
 * has to move in the other too. The builders read the skin as it stands when they are called, so
 * anything painted into it by then also shows in their cells. masked_zone_atlas draws no shapes
 * and only darkens skin pixels.
 */
#include "artwork.h"

#include <cmath>

namespace art
{
namespace
{
// Column of the lit sprite of each switched zone, and the source offsets the switch reads.
struct Switch_Sprite
{
    int zone, column, a, b, w;
};
// Zone 8 is absent because its switch is painted into the tube frames and handled by name in
// draw_unlit_controls. Columns 0..7 at 35 pixels each fill the 280-pixel strip, so another entry
// needs a wider image in switch_sprites.
constexpr Switch_Sprite kSwitchSprites[] = {{1, 0, 0, 0, 35}, {3, 1, 0, 0, 35}, {4, 2, 0, 0, 35},  {6, 3, 0, 0, 35},
                                            {7, 4, 0, 2, 35}, {9, 5, 0, 0, 35}, {10, 6, 4, 0, 31}, {11, 7, 4, 0, 31}};

// The limits are inclusive and tested in rising order, so a range starts just after the previous
// limit: 7 is still an envelope light, 8 the first oscillator one. Anything above 20 takes the
// master hue.
juce::Colour light_hue(int index)
{
    if (index <= 4) return accent(Family::lfo);
    if (index <= 7) return accent(Family::envelope);
    if (index <= 17) return accent(Family::oscillator);
    if (index <= 20) return accent(Family::filter);
    return accent(Family::master);
}

// Searches by the stored index, so the order of the table does not matter. An index that is not in
// the table yields the first entry rather than an error.
const layout::Light_Layout& light_by_index(int index)
{
    for (const auto& l : layout::lights)
        if (l.index == index) return l;
    return layout::lights[0];
}

// The meter's seven segments inside an 18 x 67 frame, bottom segment first.
juce::Rectangle<float> meter_segment(int s, float x0, float y0)
{
    // Segments are 6 high on a pitch of 8, which leaves gaps of 2. Segment 0 starts at y0 + 58 and
    // segment 6 at y0 + 10.
    return {x0 + 4.0f, y0 + 58.0f - 8.0f * (float)s, 10.0f, 6.0f};
}

juce::Colour meter_colour(int s)
{
    // Tested from the top down: segment 6 is red, 4 and 5 amber, 0 to 3 green.
    if (s >= 6) return juce::Colour(0xffff4d3d);
    if (s >= 4) return juce::Colour(0xffffc53d);
    return juce::Colour(0xff5ee36a);
}

// `lit` counts segments from the bottom, 0 to 7. With 5, segments 0 to 4 light up, the last of
// them being the first amber one.
void draw_meter(juce::Graphics& g, float x0, float y0, int lit)
{
    draw_inset(g, juce::Rectangle<float>(x0 + 1.0f, y0 + 1.0f, 16.0f, 65.0f).toNearestInt(), juce::Colour(0xff07080a));
    for (int s = 0; s < 7; ++s)
    {
        const auto r = meter_segment(s, x0, y0);
        const auto c = meter_colour(s);
        if (s < lit)
        {
            g.setColour(c.withAlpha(0.35f));
            // Growing by 1 pixel makes the glows of two lit neighbours meet in the middle of their
            // 2-pixel gap without touching each other's body.
            g.fillRoundedRectangle(r.expanded(1.0f), 2.0f);
            g.setColour(c);
            g.fillRoundedRectangle(r, 1.0f);
            g.setColour(juce::Colours::white.withAlpha(0.35f));
            g.fillRect(r.getX() + 1.0f, r.getY(), r.getWidth() - 2.0f, 1.0f);
        }
        else
        {
            g.setColour(c.withSaturation(0.35f).withBrightness(0.18f));
            g.fillRoundedRectangle(r, 1.0f);
        }
    }
}
} // namespace

// Only the centre of `r` counts; the button keeps its radius of 8.5 whatever the size of `r`. The
// lit halo reaches 13.5 from the centre, so a cell needs that much room around it to show the halo
// whole.
void draw_switch(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour hue, bool lit)
{
    const auto c = r.getCentre();
    const float radius = 8.5f;
    if (lit)
    {
        // The second point sets the radius of the radial gradient. It lies on the edge of the
        // ellipse filled below, so the halo reaches zero alpha there and shows no rim.
        juce::ColourGradient halo(hue.withAlpha(0.45f), c.x, c.y, hue.withAlpha(0.0f), c.x + radius + 5.0f, c.y, true);
        g.setGradientFill(halo);
        g.fillEllipse(c.x - radius - 5.0f, c.y - radius - 5.0f, 2.0f * radius + 10.0f, 2.0f * radius + 10.0f);
    }
    g.setColour(juce::Colour(palette::shadow));
    g.fillEllipse(c.x - radius - 1.0f, c.y - radius - 0.5f, 2.0f * radius + 2.0f, 2.0f * radius + 2.0f);
    juce::ColourGradient body(juce::Colour(0xff4b515a), c.x, c.y - radius, juce::Colour(0xff1c1f23), c.x, c.y + radius,
                              false);
    g.setGradientFill(body);
    g.fillEllipse(c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
    // Inset by 1.5, so a thin ring of the gradient body stays visible as a bevel.
    g.setColour(juce::Colour(0xff292d33));
    g.fillEllipse(c.x - radius + 1.5f, c.y - radius + 1.5f, 2.0f * radius - 3.0f, 2.0f * radius - 3.0f);
    // the power glyph: an open ring and a stem
    const auto glyph = lit ? hue.brighter(0.3f) : juce::Colour(0xff6b727c);
    juce::Path ring;
    // JUCE measures these angles clockwise from the top, so an arc from 35 to 325 degrees leaves a
    // 70-degree opening at the top for the stem.
    ring.addCentredArc(c.x, c.y + 0.5f, 4.2f, 4.2f, 0.0f, juce::degreesToRadians(35.0f), juce::degreesToRadians(325.0f),
                       true);
    g.setColour(glyph);
    g.strokePath(ring, juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.drawLine(c.x, c.y - 5.0f, c.x, c.y - 0.5f, 1.6f);
}

// `glow` runs from 0 (cold) to 1 (full drive). Only the top left corner of `r` is used; the
// drawing has a fixed size made for a 140 x 111 display.
void draw_tube(juce::Graphics& g, juce::Rectangle<float> r, float glow)
{
    // glass bulb standing on a socket, centred in the left part of the display
    const float cx = r.getX() + 48.0f;
    const juce::Rectangle<float> glass(cx - 20.0f, r.getY() + 14.0f, 40.0f, 74.0f);
    // The socket overlaps the glass by 4 pixels and is painted last, which hides the square lower
    // edge of the bulb.
    const juce::Rectangle<float> base(cx - 24.0f, glass.getBottom() - 4.0f, 48.0f, 16.0f);
    const auto warm = juce::Colour(0xffff8a2a);

    if (glow > 0.0f)
    {
        juce::ColourGradient halo(warm.withAlpha(0.5f * glow), cx, glass.getCentreY() + 8.0f, warm.withAlpha(0.0f),
                                  cx + 46.0f, glass.getCentreY() + 8.0f, true);
        g.setGradientFill(halo);
        // The halo covers x 2 to 94 and y 8 to 108 of the display, so it does not spill into the
        // next frame of the strip.
        g.fillEllipse(cx - 46.0f, glass.getY() - 6.0f, 92.0f, 100.0f);
    }
    juce::Path bulb;
    bulb.addRoundedRectangle(glass.getX(), glass.getY(), glass.getWidth(), glass.getHeight(), 19.0f, 19.0f, true, true,
                             false, false);
    g.setColour(juce::Colour(0xff15181c).withAlpha(0.9f));
    g.fillPath(bulb);
    // the plate and grid inside
    const juce::Rectangle<float> plate(cx - 9.0f, glass.getY() + 22.0f, 18.0f, 38.0f);
    g.setColour(juce::Colour(0xff3b4047).interpolatedWith(juce::Colour(0xff8a5a3a), glow * 0.6f));
    g.fillRect(plate);
    g.setColour(juce::Colour(0xff5b626b));
    for (int i = 0; i < 6; ++i)
        g.fillRect(plate.getX() - 3.0f, plate.getY() + 3.0f + 6.0f * (float)i, plate.getWidth() + 6.0f, 1.0f);
    // the heater glows from the bottom up as the drive rises
    if (glow > 0.0f)
    {
        // The fade ends 44 x glow above the foot of the 38-pixel plate: about 19 pixels up at 3/7,
        // and 6 past the top at 1, so a full glow still tints the upper edge. At zero both ends
        // would coincide, which the test above rules out.
        juce::ColourGradient heat(juce::Colour(0xffffd27a).withAlpha(glow), cx, plate.getBottom(), warm.withAlpha(0.0f),
                                  cx, plate.getBottom() - 44.0f * glow, false);
        g.setGradientFill(heat);
        g.fillRect(plate.expanded(2.0f, 0.0f));
        g.setColour(juce::Colour(0xffffe0a0).withAlpha(glow));
        g.fillRect(cx - 1.0f, plate.getY() + 4.0f, 2.0f, plate.getHeight() - 4.0f);
    }
    // glass reflections and outline
    g.setColour(juce::Colours::white.withAlpha(0.16f));
    g.fillRoundedRectangle(glass.getX() + 5.0f, glass.getY() + 10.0f, 4.0f, 44.0f, 2.0f);
    g.setColour(juce::Colour(0xff8c96a2).withAlpha(0.7f));
    g.strokePath(bulb, juce::PathStrokeType(1.2f));
    // socket with pins
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xff4a5058), base.getY(), juce::Colour(0xff1b1e22),
                                                     base.getBottom()));
    g.fillRoundedRectangle(base, 3.0f);
    g.setColour(juce::Colour(palette::highlight));
    g.fillRect(base.getX() + 3.0f, base.getY(), base.getWidth() - 6.0f, 1.0f);
}

// When lit, the halo extends 6 pixels beyond `r` on each side, so the target needs that margin.
void draw_die(juce::Graphics& g, juce::Rectangle<float> r, bool lit)
{
    const auto hue = accent(Family::master);
    if (lit)
    {
        juce::ColourGradient halo(hue.withAlpha(0.5f), r.getCentreX(), r.getCentreY(), hue.withAlpha(0.0f),
                                  r.getRight() + 6.0f, r.getCentreY(), true);
        g.setGradientFill(halo);
        g.fillEllipse(r.expanded(6.0f));
    }
    g.setColour(juce::Colour(palette::shadow));
    g.fillRoundedRectangle(r.translated(0.0f, 1.5f), 7.0f);
    g.setGradientFill(juce::ColourGradient::vertical(lit ? hue.brighter(0.2f) : juce::Colour(0xff3d434b), r.getY(),
                                                     lit ? hue.darker(0.5f) : juce::Colour(0xff22262b), r.getBottom()));
    g.fillRoundedRectangle(r, 7.0f);
    g.setColour(juce::Colours::white.withAlpha(lit ? 0.5f : 0.14f));
    g.drawRoundedRectangle(r.reduced(0.5f), 7.0f, 1.0f);
    const float d = r.getWidth() * 0.15f;
    const auto pip = lit ? juce::Colour(0xff1a1206) : juce::Colour(0xff8d959f);
    g.setColour(pip);
    const float xs[] = {0.27f, 0.5f, 0.73f};
    // Each pair picks a column and a row from `xs`, giving four corners and the centre. On a
    // 44-pixel die a pip is 6.6 across.
    const int pips[][2] = {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}};
    for (const auto& p : pips)
        g.fillEllipse(r.getX() + r.getWidth() * xs[p[0]] - d * 0.5f, r.getY() + r.getHeight() * xs[p[1]] - d * 0.5f, d,
                      d);
}

juce::Image light_sprites(const juce::Image& skin)
{
    auto img = make_image(368, 96);
    juce::Graphics g(img);
    for (int i = 0; i < layout::kLightCount; ++i)
    {
        // Looked up by index so that column i belongs to light i, whatever the table order.
        const auto place = rect(light_by_index(i).bounds);
        const auto background = copy_region(skin, place);
        for (int k = 0; k < 6; ++k)
        {
            blit(img, 16 * i, 16 * k, background, background.getBounds());
            draw_led(g, juce::Rectangle<float>((float)(16 * i), (float)(16 * k), 16.0f, 16.0f), light_hue(i),
                     (float)k / 5.0f);
        }
    }
    return img;
}

// Row 0 holds the unlit switch and row 1 the lit one.
juce::Image switch_sprites(const juce::Image& skin)
{
    auto img = make_image(280, 70, juce::Colour(palette::panel_bottom));
    juce::Graphics g(img);
    for (const auto& s : kSwitchSprites)
    {
        const auto bounds = rect(layout::zones[s.zone].switch_bounds);
        const auto hue = accent(zone_family(s.zone));
        // the column holds the skin around the switch so that the part the switch copies
        // (offset a, b) lines up with its place on the window
        const juce::Rectangle<int> around(bounds.getX() - s.a, bounds.getY() - s.b, 35, 35);
        for (int row = 0; row < 2; ++row)
        {
            blit(img, 35 * s.column, 35 * row, skin, around);
            // Zone 10 has column 6 and offset 4, so its lit switch is placed at x = 35 x 6 + 4 =
            // 214, y = 35, the same 4 pixels into the cell as in the copied skin.
            const auto at = bounds.toFloat().withPosition((float)(35 * s.column + s.a), (float)(35 * row + s.b));
            draw_switch(g, at, hue, row == 1);
        }
    }
    return img;
}

// Eight frames of 140 pixels side by side, with the glow rising by 1/7 per frame from a cold tube
// to a full one.
juce::Image tube_frames(const juce::Image& skin)
{
    const juce::Rectangle<int> place(16, 439, 140, 111);
    const auto background = copy_region(skin, place);
    // Window coordinates turned into coordinates within the display; the loop then adds only the x
    // of the frame.
    const auto lit_switch = rect(layout::zones[8].switch_bounds).translated(-place.getX(), -place.getY());
    auto img = make_image(1120, 111);
    juce::Graphics g(img);
    for (int f = 0; f < 8; ++f)
    {
        blit(img, 140 * f, 0, background, background.getBounds());
        const juce::Rectangle<float> cell((float)(140 * f), 0.0f, 140.0f, 111.0f);
        draw_tube(g, cell, (float)f / 7.0f);
        // the tube's switch shows through the display: lit whenever the display draws
        draw_switch(g, lit_switch.toFloat().translated(cell.getX(), 0.0f), accent(Family::effect), true);
    }
    return img;
}

// Channels are rows and levels are columns. Seven segments need eight frames, since frame f shows
// f lit segments and frame 0 shows none.
juce::Image master_meter_frames(const juce::Image& skin)
{
    auto img = make_image(144, 134);
    juce::Graphics g(img);
    const juce::Rectangle<int> places[2] = {{738, 466, 18, 67}, {805, 466, 18, 67}};
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto background = copy_region(skin, places[ch]);
        for (int f = 0; f < 8; ++f)
        {
            blit(img, 18 * f, 67 * ch, background, background.getBounds());
            draw_meter(g, (float)(18 * f), (float)(67 * ch), f);
        }
    }
    return img;
}

void draw_unlit_controls(juce::Image& skin)
{
    juce::Graphics g(skin);
    for (const auto& l : layout::lights)
        draw_led(g, rectf(l.bounds), light_hue(l.index), 0.0f);
    for (const auto& s : kSwitchSprites)
        draw_switch(g, rectf(layout::zones[s.zone].switch_bounds), accent(zone_family(s.zone)), false);
    draw_tube(g, {16.0f, 439.0f, 140.0f, 111.0f}, 0.0f);
    // Has to follow draw_tube, because this switch lies on the tube display and would otherwise be
    // painted over.
    draw_switch(g, rectf(layout::zones[8].switch_bounds), accent(Family::effect), false);
    draw_meter(g, 738.0f, 466.0f, 0);
    draw_meter(g, 805.0f, 466.0f, 0);
    draw_die(g, {34.0f, 42.0f, 44.0f, 44.0f}, false);
}

// Places a darkened, opaque copy of a zone at its masked_x, masked_y in the atlas; whatever no
// zone covers stays black.
juce::Image masked_zone_atlas(const juce::Image& skin)
{
    auto img = make_image(689, 325, juce::Colours::black);
    for (const auto& z : layout::zones)
    {
        // A masked position of 0, 0 normally means the zone has no place in the atlas. A zone with
        // a switch is kept even there, as 0, 0 is also a valid corner.
        if (!z.has_switch && !(z.masked_x != 0 || z.masked_y != 0)) continue;
        const auto area = rect(z.bounds);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // Channels are scaled and rounded one by one, and alpha is forced to 255.
                // kMaskedBrightness has to stay within 0 to 1, as the cast to uint8 would wrap a
                // larger product.
                const auto c = skin.getPixelAt(area.getX() + x, area.getY() + y);
                const auto dark =
                    juce::Colour((juce::uint8)std::lround(c.getRed() * kMaskedBrightness),
                                 (juce::uint8)std::lround(c.getGreen() * kMaskedBrightness),
                                 (juce::uint8)std::lround(c.getBlue() * kMaskedBrightness), (juce::uint8)255);
                // JUCE ignores writes outside the image, so a zone reaching past 689 x 325 is cut
                // off without an error.
                img.setPixelAt(z.masked_x + x, z.masked_y + y, dark);
            }
    }
    return img;
}

// The lit die's halo spans x 2 to 58 and y 12 to 68, which just fits the 61 x 69 image. Moving the
// die inside the icon also shifts it against the unlit one in the skin: 26 + 8 = 34 and 24 + 18 =
// 42 have to hold.
juce::Image randomizer_icon()
{
    auto img = make_image(61, 69);
    juce::Graphics g(img);
    // at (26, 24) on the window, over the skin's unlit die at (34, 42)
    draw_die(g, {8.0f, 18.0f, 44.0f, 44.0f}, true);
    return img;
}

} // namespace art
