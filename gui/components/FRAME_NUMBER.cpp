/*
 * Shows a frame number computed from a position and a frame count, and polls every 10 ms for a
 * dragged send while `blinking_mark` is set. The same flag makes paint add a mark: a steady one
 * when `modulated_mark` is set, otherwise one that follows `blink_level`.
 */
#include "gui/components/FRAME_NUMBER.h"

#include <cmath>

#include "gui/components/control_posts.h"
#include "gui/components/paint_support.h"

FRAME_NUMBER::FRAME_NUMBER()
{
    setSize(600, 400);
    startTimer(10);
}

void FRAME_NUMBER::timerCallback()
{
    if (!blinking_mark) return;
    post_drop_poll(*this, *this, drop_hover, cmd::DragEnterControl, cmd::DragLeaveControl, control_index);
}

FRAME_NUMBER::~FRAME_NUMBER()
{
    stopTimer();
    skin = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

int FRAME_NUMBER::shown_frame(float position, int count)
{
    const int n = count < 1 ? 1 : count;
    float p = position;
    // Position 1.0 wraps to 0 and -0.25 to 0.75, which with 10 frames shows frame 7.
    if (p >= 1.0f || p < 0.0f) p -= std::floor(p);
    // The remainder catches a product that rounds up to n, which would name a frame past the last
    // one.
    int shown = static_cast<int>(static_cast<float>(n) * p) % n;
    return shown < 0 ? shown + n : shown;
}

void FRAME_NUMBER::paint(juce::Graphics& g)
{
    skin = ZENDRA_IMAGE(resource_RESOURCES_bmp10001_png);
    const int w = getWidth(), h = getHeight();
    gui_paint::blit(g, skin, 0, 0, w, h, getX(), getY());
    g.setColour(juce::Colour(0xffffc864));
    g.setFont(gui_paint::font(14.0f, true, 0.7f));
    g.drawText(juce::String(shown_frame(frame_position, frame_count)), 0, 0, w, h, juce::Justification::centred, false);
    // The veil goes on before the mark, so a drop target stays bright in a disabled section.
    if (!section_enabled) gui_paint::zone_veil(g, w, h);
    if (blinking_mark)
    {
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        if (modulated_mark)
        {
            g.setColour(juce::Colour(0xff87ec80).withAlpha(0.5f));
            g.fillRoundedRectangle(1.5f, 1.5f, fw - 1.5f, fh - 1.5f, 0.5f);
            g.setColour(juce::Colours::white.withAlpha(0.9f));
            g.drawRoundedRectangle(1.5f, 1.5f, fw - 1.5f, fh - 1.5f, 0.5f, 1.5f);
        }
        else
        {
            const float f = gui_paint::blink_curve(blink_level);
            g.setColour(juce::Colour(0xff87ec80).withAlpha(juce::jlimit(0.0f, 1.0f, 1.2f * f)));
            g.fillRoundedRectangle(1.5f, 1.5f, fw - 1.5f, fh - 3.0f, 0.5f);
        }
    }
}
