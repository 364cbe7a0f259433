#include "artwork.h"

#include <cmath>

namespace art
{
namespace
{
constexpr int kFrames = 64;

struct Row_Owner
{
    int knob = -1; // the first knob drawn from this row, -1 when none is
};

Family knob_family(int k)
{
    if (k == 37) // the OSC 2/3 mix stands across the border of the two oscillator panels
        return Family::oscillator;
    return zone_family(layout::knobs[k].zone);
}

// One frame: a dark track ring with the value arc in the section's accent, a raised cap and a
// bright pointer. Bipolar knobs (centre default) grow their arc from the top.
void draw_knob(juce::Graphics& g, juce::Rectangle<float> r, int frame, juce::Colour hue, bool bipolar)
{
    const float s = r.getWidth();
    const auto c = r.getCentre();
    const float ring = s * 0.42f;
    const float track = s > 40.0f ? 3.2f : 2.6f;
    const float start = juce::degreesToRadians(-135.0f);
    const float end = juce::degreesToRadians(135.0f);
    const float angle = juce::degreesToRadians(knob_angle_degrees(frame));

    juce::Path arc;
    arc.addCentredArc(c.x, c.y, ring, ring, 0.0f, start, end, true);
    g.setColour(juce::Colour(0xff0b0c0f));
    g.strokePath(arc, juce::PathStrokeType(track + 1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour(juce::Colour(0xff30353c));
    g.strokePath(arc, juce::PathStrokeType(track, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const float from = bipolar ? 0.0f : start;
    if (std::abs(angle - from) > 0.01f)
    {
        juce::Path value;
        value.addCentredArc(c.x, c.y, ring, ring, 0.0f, juce::jmin(from, angle), juce::jmax(from, angle), true);
        g.setColour(hue.withAlpha(0.35f));
        g.strokePath(value,
                     juce::PathStrokeType(track + 1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour(hue);
        g.strokePath(value, juce::PathStrokeType(track, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // the cap: a soft shadow, a graphite body lit from above and a one-pixel rim highlight
    const float cap = s * 0.30f;
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.fillEllipse(c.x - cap - 0.5f, c.y - cap + 1.2f, 2.0f * cap + 1.0f, 2.0f * cap + 1.0f);
    juce::ColourGradient body(juce::Colour(0xff555b64), c.x, c.y - cap, juce::Colour(0xff1f2226), c.x, c.y + cap,
                              false);
    g.setGradientFill(body);
    g.fillEllipse(c.x - cap, c.y - cap, 2.0f * cap, 2.0f * cap);
    g.setColour(juce::Colour(0xff2a2e34));
    g.fillEllipse(c.x - cap + 1.6f, c.y - cap + 1.6f, 2.0f * cap - 3.2f, 2.0f * cap - 3.2f);
    juce::Path rim;
    rim.addCentredArc(c.x, c.y, cap - 0.5f, cap - 0.5f, 0.0f, juce::degreesToRadians(-70.0f),
                      juce::degreesToRadians(70.0f), true);
    g.setColour(juce::Colours::white.withAlpha(0.22f));
    g.strokePath(rim, juce::PathStrokeType(1.0f));

    const juce::Point<float> dir(std::sin(angle), -std::cos(angle));
    const float width = s > 40.0f ? 2.4f : 2.0f;
    g.setColour(juce::Colour(0xfff6f7f9));
    g.drawLine(juce::Line<float>(c + dir * (cap * 0.2f), c + dir * (cap - 1.2f)), width);
    // the value end of the arc carries a small bright dot, so the reading is clear at a glance
    g.setColour(hue.brighter(0.5f));
    const auto tip = c + dir * ring;
    g.fillEllipse(tip.x - track * 0.55f, tip.y - track * 0.55f, track * 1.1f, track * 1.1f);
}
} // namespace

juce::Image knob_strip(const juce::Image& skin, int frame_size)
{
    const int rows = frame_size == 45 ? 15 : 30;
    std::vector<Row_Owner> owners((size_t)rows);
    for (int k = 0; k < layout::kKnobCount; ++k)
    {
        const auto& kb = layout::knobs[k];
        if (kb.bounds.w != frame_size || kb.strip_y % frame_size != 0 || kb.strip_y / frame_size >= rows) continue;
        auto& owner = owners[(size_t)(kb.strip_y / frame_size)];
        if (owner.knob < 0) owner.knob = k;
    }

    auto strip = make_image(kFrames * frame_size, rows * frame_size, juce::Colour(palette::panel_bottom));
    juce::Graphics g(strip);
    for (int row = 0; row < rows; ++row)
    {
        const int k = owners[(size_t)row].knob;
        const auto hue = k >= 0 ? accent(knob_family(k)) : juce::Colour(palette::label_dim);
        const bool bipolar = k >= 0 && std::abs(layout::knobs[k].default_value - 0.5f) < 0.01f;
        juce::Image background;
        if (k >= 0)
        {
            const auto place = layout::knob_place(k);
            background = copy_region(skin, {place.x, place.y, frame_size, frame_size});
        }
        for (int f = 0; f < kFrames; ++f)
        {
            const juce::Rectangle<int> cell(f * frame_size, row * frame_size, frame_size, frame_size);
            if (background.isValid()) blit(strip, cell.getX(), cell.getY(), background, background.getBounds());
            draw_knob(g, cell.toFloat(), f, hue, bipolar);
        }
    }
    return strip;
}

juce::Image pitch_wheel_strip(const juce::Image& skin)
{
    const auto place = layout::knob_place(74);
    const int w = place.w, h = place.h; // 31 x 74
    const auto background = copy_region(skin, {place.x, place.y, w, h});
    auto strip = make_image(kFrames * w, h);
    juce::Graphics g(strip);
    const auto hue = accent(Family::master);
    for (int f = 0; f < kFrames; ++f)
    {
        const int x0 = f * w;
        blit(strip, x0, 0, background, background.getBounds());
        const juce::Rectangle<int> slot(x0 + 4, 1, w - 8, h - 2);
        draw_inset(g, slot, juce::Colour(0xff07080a));
        const auto wheel = slot.reduced(2, 2).toFloat();
        // a cylinder seen from the front: dark at its top and bottom, lit across the middle
        juce::ColourGradient shade(juce::Colour(0xff101215), 0.0f, wheel.getY(), juce::Colour(0xff101215), 0.0f,
                                   wheel.getBottom(), false);
        shade.addColour(0.5, juce::Colour(0xff474d55));
        g.setGradientFill(shade);
        g.fillRoundedRectangle(wheel, 2.0f);
        // ribs roll with the wheel; frame 0 is bent fully down, 63 fully up
        const float travel = (wheel.getHeight() - 10.0f) * 0.5f;
        const float centre = wheel.getCentreY() - ((float)f / 63.0f - 0.5f) * 2.0f * travel;
        for (int i = -8; i <= 8; ++i)
        {
            const float y = centre + (float)i * 5.0f;
            if (y < wheel.getY() + 2.0f || y > wheel.getBottom() - 2.0f) continue;
            const float depth = 1.0f - std::abs(y - wheel.getCentreY()) / (wheel.getHeight() * 0.5f);
            g.setColour(juce::Colours::black.withAlpha(0.25f + 0.3f * depth));
            g.fillRect(wheel.getX() + 1.0f, y, wheel.getWidth() - 2.0f, 1.0f);
            g.setColour(juce::Colours::white.withAlpha(0.05f + 0.08f * depth));
            g.fillRect(wheel.getX() + 1.0f, y + 1.0f, wheel.getWidth() - 2.0f, 1.0f);
        }
        // the ridge: the wheel's marked rib in the section's accent
        g.setColour(juce::Colours::black.withAlpha(0.6f));
        g.fillRect(wheel.getX(), centre - 3.0f, wheel.getWidth(), 7.0f);
        g.setColour(hue);
        g.fillRect(wheel.getX() + 1.0f, centre - 2.0f, wheel.getWidth() - 2.0f, 4.0f);
        g.setColour(hue.brighter(0.6f));
        g.fillRect(wheel.getX() + 1.0f, centre - 2.0f, wheel.getWidth() - 2.0f, 1.0f);
        // the centre detent mark on the frame
        g.setColour(juce::Colour(palette::label_dim));
        g.fillRect((float)x0 + 1.0f, (float)h * 0.5f - 0.5f, 2.0f, 1.0f);
        g.fillRect((float)(x0 + w) - 3.0f, (float)h * 0.5f - 0.5f, 2.0f, 1.0f);
    }
    return strip;
}

} // namespace art
