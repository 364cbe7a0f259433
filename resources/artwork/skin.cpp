#include "artwork.h"

namespace art
{
namespace
{
// The panels as the eye reads them: the zone rectangles, with the top band cut into the title
// and preset panel on the left and the LFO panel on the right.
void draw_panels(juce::Graphics& g)
{
    for (int z = 0; z < layout::kZoneCount; ++z)
    {
        const auto r = rect(layout::zones[z].bounds);
        if (z == 0)
        {
            draw_panel(g, r.withWidth(323).reduced(2));
            draw_panel(g, r.withLeft(323).reduced(2));
            continue;
        }
        draw_panel(g, r.reduced(1));
    }
}

// Accent rule beneath each section title, from the title's left to the panel's right.
void draw_section_rules(juce::Graphics& g)
{
    struct Rule
    {
        int zone, x, y, right;
    };
    const Rule rules[] = {{1, 62, 153, 180},  {3, 590, 153, 686},  {4, 728, 153, 845},
                          {5, 8, 367, 135},   {6, 486, 366, 548},  {7, 589, 366, 672},
                          {8, 158, 465, 202}, {13, 734, 366, 786}, {0, 330, 17, 560}};
    for (const auto& r : rules)
        draw_title_rule(g, {r.x, r.y, r.right - r.x, 1}, accent(zone_family(r.zone)));
}

void draw_title_plate(juce::Graphics& g)
{
    const juce::Rectangle<int> plate(6, 5, 314, 24);
    g.setColour(juce::Colour(palette::shadow));
    g.fillRoundedRectangle(plate.toFloat().translated(0.0f, 1.0f), 3.0f);
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(palette::plate_top), (float)plate.getY(),
                                                     juce::Colour(palette::plate_bottom), (float)plate.getBottom()));
    g.fillRoundedRectangle(plate.toFloat(), 3.0f);
    g.setColour(juce::Colours::white.withAlpha(0.6f));
    g.fillRect(plate.getX() + 3, plate.getY(), plate.getWidth() - 6, 1);
    // screws at the plate's ends
    for (const float x : {11.5f, 314.5f})
    {
        g.setColour(juce::Colour(0xff7d848c));
        g.fillEllipse(x - 2.5f, 14.5f, 5.0f, 5.0f);
        g.setColour(juce::Colour(0xff4b5057));
        g.drawLine(x - 1.8f, 17.0f, x + 1.8f, 17.0f, 1.0f);
    }
}

// Recessed windows under the controls that draw only their text: selectors, destination boxes,
// the frame number, the preset chooser; and the bezels of the screens.
void draw_windows(juce::Graphics& g)
{
    for (const auto& s : layout::selectors)
        draw_inset(g, rect(s.bounds), juce::Colour(0xff101317));
    for (const auto& d : layout::destinations)
        draw_inset(g, rect(d.bounds), juce::Colour(0xff101317));
    draw_inset(g, rect(layout::children[layout::kFrameNumber].bounds), juce::Colour(0xff101317));

    const auto chooser = rect(layout::children[layout::kPresetChooser].bounds);
    draw_inset(g, chooser, juce::Colour(0xff0d1013));
    g.setColour(juce::Colour(palette::screen_edge));
    g.fillRect(chooser.getX() + 92, chooser.getY() + 3, 1, chooser.getHeight() - 6);

    const auto lfo = rect(layout::children[layout::kLfoPage].bounds);
    draw_inset(g, lfo.expanded(2), juce::Colour(palette::screen));
    // the LFO page's own faint grid shows behind the curve
    g.setColour(accent(Family::lfo).withAlpha(0.07f));
    for (int x = lfo.getX() + 3; x < lfo.getRight() - 2; x += 17)
        g.fillRect(x, lfo.getY() + 3, 1, lfo.getHeight() - 6);
    g.setColour(accent(Family::lfo).withAlpha(0.12f));
    g.fillRect(lfo.getX() + 3, lfo.getY() + (lfo.getHeight() - 6) / 2 + 3, lfo.getWidth() - 6, 1);

    // the central screen area: information bar, page and page selector in one bezel
    draw_inset(g, {200, 144, 300, 195}, juce::Colour(palette::screen));
    draw_inset(g, {500, 144, 38, 195}, juce::Colour(0xff16191d));
}

void draw_arrow_pad(juce::Graphics& g)
{
    const auto pad = rect(layout::children[layout::kArrowPad].bounds).toFloat();
    const auto c = pad.getCentre();
    g.setColour(juce::Colour(palette::shadow));
    g.fillEllipse(pad.reduced(2.0f).translated(0.0f, 1.0f));
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(0xff3c4249), pad.getY(), juce::Colour(0xff1d2024),
                                                     pad.getBottom()));
    g.fillEllipse(pad.reduced(2.0f));
    g.setColour(juce::Colour(0xff2a2e34));
    g.fillEllipse(pad.reduced(5.0f));
    g.setColour(juce::Colours::white.withAlpha(0.12f));
    g.drawEllipse(pad.reduced(2.5f), 1.0f);
    const auto hue = accent(Family::lfo);
    for (int d = 0; d < 4; ++d)
    {
        juce::Path tri;
        tri.addTriangle(0.0f, -21.0f, -6.0f, -13.0f, 6.0f, -13.0f);
        tri.applyTransform(
            juce::AffineTransform::rotation(juce::MathConstants<float>::halfPi * (float)d).translated(c.x, c.y));
        g.setColour(hue.withAlpha(0.85f));
        g.fillPath(tri);
    }
    g.setColour(juce::Colour(0xff16191d));
    g.fillEllipse(c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f);
}

void draw_small_buttons(juce::Graphics& g)
{
    // the knob-movement recorder: a red record dot in a small key
    const auto rec = rect(layout::children[layout::kRecorderButton].bounds);
    draw_inset(g, rec, juce::Colour(0xff15171b));
    g.setColour(juce::Colour(0xffe5483f));
    g.fillEllipse((float)rec.getCentreX() - 2.5f, (float)rec.getCentreY() - 2.5f, 5.0f, 5.0f);
    // the hold key, unlit (the lit key is a cell of the screen atlas)
    const auto hold = rect(layout::children[layout::kHoldButton].bounds);
    draw_inset(g, hold, juce::Colour(0xff15171b));
    g.setColour(juce::Colour(0xff3a3f46));
    g.fillRoundedRectangle(hold.reduced(4).toFloat(), 2.0f);
}

// Little pictures of the five waveforms beside the OSC 2 and OSC 3 waveform lights.
void draw_wave_icon(juce::Graphics& g, juce::Rectangle<float> r, int wave, juce::Colour c)
{
    juce::Path p;
    const float x0 = r.getX(), x1 = r.getRight(), y0 = r.getY(), y1 = r.getBottom(), ym = r.getCentreY();
    switch (wave)
    {
    case 0: // saw
        p.startNewSubPath(x0, y1);
        p.lineTo(r.getCentreX(), y0);
        p.lineTo(r.getCentreX(), y1);
        p.lineTo(x1, y0);
        break;
    case 1: // sine
        p.startNewSubPath(x0, ym);
        for (int i = 1; i <= 20; ++i)
        {
            const float t = (float)i / 20.0f;
            p.lineTo(x0 + t * r.getWidth(),
                     ym - std::sin(t * juce::MathConstants<float>::twoPi) * r.getHeight() * 0.5f);
        }
        break;
    case 2: // square
        add_square_wave(p, r, y1, y0);
        break;
    case 3: // triangle
        p.startNewSubPath(x0, y1);
        p.lineTo(x0 + r.getWidth() * 0.5f, y0);
        p.lineTo(x1, y1);
        break;
    default: // noise
    {
        const float ys[] = {0.5f, 0.1f, 0.8f, 0.3f, 0.95f, 0.05f, 0.6f, 0.25f, 0.7f};
        p.startNewSubPath(x0, y0 + ys[0] * r.getHeight());
        for (int i = 1; i < 9; ++i)
            p.lineTo(x0 + (float)i / 8.0f * r.getWidth(), y0 + ys[i] * r.getHeight());
    }
    }
    g.setColour(c);
    g.strokePath(p, juce::PathStrokeType(1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void draw_wave_icons(juce::Graphics& g)
{
    const auto c = juce::Colour(palette::label);
    for (const auto& l : layout::lights)
    {
        if (l.index < 8 || l.index > 17) continue;
        const int wave = (l.index - 8) % 5;
        const auto b = rect(l.bounds);
        // OSC 2's pictures stand left of its lights, OSC 3's right, facing the panel's middle
        const float x = l.index <= 12 ? (float)b.getX() - 12.0f : (float)b.getRight() + 2.0f;
        draw_wave_icon(g, {x, (float)b.getY() + 4.5f, 10.0f, 7.0f}, wave, c);
    }
}

// The ▾ after a menu title: the effect titles open preset menus.
void draw_menu_marks(juce::Graphics& g, const std::vector<Label>& labels)
{
    for (int child : {layout::kMultiFxButton, layout::kDelayButton, layout::kReverbButton, layout::kWholeFxButton})
    {
        const auto b = rect(layout::children[child].bounds);
        for (const auto& l : labels)
        {
            if (!b.contains(l.box) || l.box.getHeight() != b.getHeight()) continue;
            const auto f = font(l.height, l.bold, l.horizontal_scale);
            const float w = f.getStringWidthFloat(l.text);
            const float x = (float)l.box.getCentreX() + w * 0.5f + 4.0f;
            const float y = (float)b.getCentreY();
            juce::Path tri;
            tri.addTriangle(x, y - 1.5f, x + 6.0f, y - 1.5f, x + 3.0f, y + 2.0f);
            g.setColour(l.colour.withAlpha(0.8f));
            g.fillPath(tri);
        }
    }
}
} // namespace

juce::Image draw_skin()
{
    auto skin = make_image(layout::kWindowWidth, layout::kWindowHeight, juce::Colour(palette::window));
    juce::Graphics g(skin);
    draw_panels(g);
    draw_title_plate(g);
    draw_section_rules(g);
    draw_windows(g);
    draw_arrow_pad(g);
    draw_small_buttons(g);
    draw_wave_icons(g);
    const auto labels = skin_labels();
    for (const auto& l : labels)
        draw_text(g, l.text, l.box, font(l.height, l.bold, l.horizontal_scale), l.colour, l.justification);
    draw_menu_marks(g, labels);
    return skin;
}

} // namespace art
