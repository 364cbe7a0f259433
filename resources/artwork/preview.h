#pragma once

// A look at the finished window: the skin with knobs turned, lights lit, switches on, the
// screens filled and texts where the editor draws them. For the eye only, never embedded.

#include "artwork.h"

namespace art
{

struct Preview_Images
{
    juce::Image skin, knobs45, knobs32, wheel, lights, switches, tube, meters, atlas, tools, frame_page, lfo_fill;
};

juce::Image preview(const Preview_Images& images);

} // namespace art
