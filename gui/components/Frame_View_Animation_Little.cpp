/*
 * Plots the stored points as a thin white polyline over a dark square, once both the enable flag
 * and the points flag are set.
 */
#include "gui/components/Frame_View_Animation_Little.h"

Frame_View_Animation_Little::Frame_View_Animation_Little()
{
    setInterceptsMouseClicks(false, false);
    setSize(34, 0);
}

void Frame_View_Animation_Little::paint(juce::Graphics& g)
{
    if (!preview_enabled || !has_points) return;
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.fillRect(1, 1, 33, 33);
    g.setColour(juce::Colours::white);
    g.drawLine(0.0f, preview_points[0], 1.0f, preview_points[0], 1.8f);
    // Reads indices 0 to 33, inside the 35-point array.
    for (int k = 1; k <= 33; ++k)
        g.drawLine(static_cast<float>(k), preview_points[k - 1], static_cast<float>(k + 1), preview_points[k], 1.8f);
}
