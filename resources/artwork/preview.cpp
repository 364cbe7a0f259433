/*
 * Composes a picture of the editor in use from images that are already drawn, with fixed sample
 * values in place of live state. The entry function copies the skin, pastes knob, light, switch,
 * tube and meter frames over it, then the central page and its icons. Texts, the LFO curve and the
 * waveform come last, because they lie on top of those pastes. Positions are window pixels, partly
 * from the layout tables and partly written out here, so a moved control may need a change in
 * both.
 */
#include "preview.h"

#include <cmath>

namespace art
{
namespace
{
// The opacity is set before drawImage because it multiplies the alpha of the image drawn.
void paste(juce::Image& dst, juce::Rectangle<int> at, const juce::Image& src, juce::Rectangle<int> from,
           float opacity = 1.0f)
{
    juce::Graphics g(dst);
    g.setOpacity(opacity);
    g.drawImage(src, at.getX(), at.getY(), at.getWidth(), at.getHeight(), from.getX(), from.getY(), from.getWidth(),
                from.getHeight());
}

void text(juce::Graphics& g, const juce::String& t, juce::Rectangle<int> r, float h, float scale, juce::Colour c,
          juce::Justification j)
{
    draw_text(g, t, r, font(h, true, scale), c, j);
}

// The controls that draw only text, with typical contents.
void draw_component_texts(juce::Graphics& g)
{
    const auto white = juce::Colours::white;
    g.setColour(juce::Colours::black.withAlpha(0.28f));
    text(g, "ZENDRASYNTH ARVEND - VERSION 1.7.5", {24, 10, 600, 60}, 12.0f, 1.0f, juce::Colours::black.withAlpha(0.28f),
         juce::Justification::topLeft);
    // Texts and heights pair by index, not from top to bottom: "SINE" goes to y = 99 and "1 BAR"
    // to y = 67, between the other two.
    const char* selector_texts[] = {"SYNC BI.", "SINE", "1 BAR"};
    const int selector_y[] = {36, 99, 67};
    for (int i = 0; i < 3; ++i)
        text(g, selector_texts[i], {405, selector_y[i], 65, 19}, 14.0f, 0.7f, white, juce::Justification::centred);
    // One text per destination, so layout::kDestinationCount must not exceed these six entries.
    // The first three are green, the rest yellow.
    const char* boxes[] = {"CUTOFF", "OSC 2 PITCH", "NA", "OSC 1 LEVEL", "RESONANCE", "NA"};
    for (int i = 0; i < layout::kDestinationCount; ++i)
        text(g, boxes[i], rect(layout::destinations[i].bounds).withTrimmedRight(3), 14.0f, 0.7f,
             i < 3 ? juce::Colour(0xff87ec80) : juce::Colour(0xffffe588), juce::Justification::centredRight);
    text(g, "+0", {145, 212, 32, 19}, 14.0f, 0.7f, white, juce::Justification::centred);
    text(g, "-7", {648, 212, 32, 19}, 14.0f, 0.7f, white, juce::Justification::centred);
    text(g, "+12", {784, 212, 32, 19}, 14.0f, 0.7f, white, juce::Justification::centred);
    text(g, "PWM", {43, 283, 76, 21}, 14.0f, 0.7f, white, juce::Justification::centred);
    text(g, "PENCIL", {43, 317, 76, 21}, 14.0f, 0.7f, white, juce::Justification::centred);
    text(g, "VELOCITY", {278, 418, 60, 20}, 14.0f, 0.7f, white, juce::Justification::centred);
    text(g, "3", {43, 249, 65, 21}, 14.0f, 0.7f, juce::Colour(0xffffc864), juce::Justification::centred);
    text(g, "Basses", {47, 108, 60, 18}, 14.0f, 0.7f, white, juce::Justification::centred);
    text(g, "Deep Bass 1", {143, 108, 96, 18}, 14.0f, 0.7f, white, juce::Justification::centred);
    juce::Path tri;
    // Arrows on both sides of the two name boxes: those at 31 and 127 point left, the others
    // right. For x = 31 the centre is 37.5, the base 43.5 and the tip 32.5.
    for (int x : {31, 106, 127, 239})
    {
        // Without clearing, earlier triangles would be filled again and their 0.4 alpha would
        // build up.
        tri.clear();
        const float cx = (float)x + 6.5f;
        if (x == 31 || x == 127)
            tri.addTriangle(cx + 6.0f, 111.0f, cx + 6.0f, 123.0f, cx - 5.0f, 117.0f);
        else
            tri.addTriangle(cx - 6.0f, 111.0f, cx - 6.0f, 123.0f, cx + 5.0f, 117.0f);
        g.setColour(white.withAlpha(0.4f));
        g.fillPath(tri);
    }
}

// Draws one sine cycle on the LFO screen, column by column, with the fill strip below it.
void draw_lfo_curve(juce::Graphics& g, const juce::Image& fill)
{
    const int x0 = 602, y0 = 32, w = 140, h = 91;
    // Half the curve's height, 42 for h = 91, so y below runs from 0 at the crest to nearly 84 at
    // the trough.
    const int k = (h - 7) / 2;
    for (int x = 3; x <= w - 3; ++x)
    {
        // Columns 3 to 137 are 135 steps, matching w - 5, so the cycle ends one step short of
        // repeating its first value.
        const float s = std::sin((float)(x - 3) / (float)(w - 5) * juce::MathConstants<float>::twoPi);
        const int y = (int)((1.0f - s) * (float)k);
        // The source row equals the screen row, which keeps the gradient fixed to the screen
        // instead of moving with the curve. At mid-level y is 42: rows 47 to 88 are filled and the
        // white point sits at row 46.
        g.drawImage(fill, x0 + x, y0 + y + 5, 1, 2 * k + 5 - (y + 5), 0, y + 5, 1, 2 * k + 5 - (y + 5));
        g.setColour(juce::Colours::white);
        g.fillRect(x0 + x, y0 + y + 4, 1, 1);
    }
    // A faint tint, alpha 0.087, over rows 45 to 87 of the screen, drawn after the curve so that
    // it covers it too.
    g.setColour(juce::Colours::yellow.withAlpha(0.29f * 0.3f));
    g.fillRect(x0 + 3, y0 + (h - 6) / 2 + 3, w - 5, (h - 4) / 2);
}

// Plots a sample waveform, one point per pixel across the 296-pixel page. The three amplitudes add
// up to 0.95, so y stays within 57 pixels of the centre at 242, inside the page's 168 to 316.
void draw_frame(juce::Graphics& g)
{
    juce::Path p;
    for (int i = 0; i < 296; ++i)
    {
        const float t = (float)i / 296.0f * juce::MathConstants<float>::twoPi;
        const float v = 0.6f * std::sin(t) + 0.25f * std::sin(3.0f * t) + 0.1f * std::sin(7.0f * t);
        const float y = 168.0f + 74.0f - v * 60.0f;
        // The first point must open the sub-path; a lineTo on an empty juce::Path would start from
        // (0, 0).
        if (i == 0)
            p.startNewSubPath(202.0f, y);
        else
            p.lineTo(202.0f + (float)i, y);
    }
    g.setColour(juce::Colours::white);
    g.strokePath(p, juce::PathStrokeType(1.8f));
}
} // namespace

juce::Image preview(const Preview_Images& im)
{
    auto out = im.skin.createCopy();
    for (int k = 0; k < layout::kKnobCount; ++k)
    {
        if ((k >= 3 && k <= 14) || (k >= 18 && k <= 23) || (k >= 44 && k <= 55)) continue;
        const auto place = rect(layout::knob_place(k));
        const int frame = (k * 23) % 64;
        if (k == 74)
            paste(out, place, im.wheel, {frame * 31, 0, 31, 74});
        else if (place.getWidth() == 32)
            paste(out, place, im.knobs32, {frame * 32, layout::knobs[k].strip_y, 32, 32});
        else
            paste(out, place, im.knobs45, {frame * 45, layout::knobs[k].strip_y, 45, 45});
    }
    for (const auto& l : layout::lights)
    {
        const bool lit = l.index == 0 || l.index == 5 || l.index == 9 || l.index == 14 || l.index == 18;
        paste(out, rect(l.bounds), im.lights, {16 * l.index, lit ? 80 : 0, 16, 16});
    }
    for (int z = 0; z < layout::kZoneCount; ++z)
    {
        const int c = layout::switch_sprite_column[z];
        if (c < 0 || z == 11) continue;
        const auto b = rect(layout::zones[z].switch_bounds);
        const int a = (z == 10 || z == 11) ? 4 : 0, bb = z == 7 ? 2 : 0;
        paste(out, b, im.switches, {35 * c + a, 35 + bb, b.getWidth(), b.getHeight()});
    }
    paste(out, {16, 439, 140, 111}, im.tube, {140 * 5, 0, 140, 111});
    paste(out, {738, 466, 18, 67}, im.meters, {18 * 5, 0, 18, 67});
    paste(out, {805, 466, 18, 67}, im.meters, {18 * 4, 67, 18, 67});
    paste(out, {202, 168, 296, 148}, im.frame_page, {0, 0, 296, 148});
    paste(out, {202, 319, 296, 19}, im.tools, {0, 0, 296, 19});
    // Tool 9 is pasted again from the second row of the strip, over its first-row picture.
    paste(out, {202 + 19 * 9, 319, 19, 19}, im.tools, {19 * 9, 19, 19, 19});
    // Icons are 36 pixels high at a pitch of 39. The first comes from the row at y = 74, the other
    // four from the row at y = 38.
    for (int i = 0; i < 5; ++i)
        paste(out, {501, 146 + 39 * i, 36, 36}, im.tools, {36 * i, i == 0 ? 74 : 38, 36, 36});
    paste(out, {234, 64, 18, 18}, im.atlas, {564, 35, 18, 18});

    juce::Graphics g(out);
    g.setColour(juce::Colour(0xff864f4f));
    g.fillRect(202, 146, 296, 19);
    g.setColour(juce::Colour(0xffc4a9a9));
    g.drawRect(202, 146, 296, 19, 1);
    draw_text(g, "FRAME 3", {205, 146, 110, 19}, font(19.0f, false, 0.8f), juce::Colours::white,
              juce::Justification::centredLeft);
    // Both atlas pieces lie inside the title bar, so they must follow its fill; the second covers
    // part of the first.
    paste(out, {322, 149, 173, 13}, im.atlas, {161, 271, 173, 13});
    paste(out, {324, 151, 60, 9}, im.atlas, {161, 283, 60, 9});
    draw_component_texts(g);
    draw_lfo_curve(g, im.lfo_fill);
    draw_frame(g);
    return out;
}

} // namespace art
