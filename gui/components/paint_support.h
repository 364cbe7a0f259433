#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ZendraArtwork.h"

// Small drawing helpers the controls share: images taken from the framework's image cache (keyed
// by the embedded data's address, so tests can seed it), blits of source rectangles, the
// embedded runtime font and the pulsing target marks.
namespace gui_paint
{

// The cached image of an embedded PNG.
inline juce::Image cached(const void* data, int size)
{
    return juce::ImageCache::getFromMemory(data, size);
}

#define ZENDRA_IMAGE(name) ::gui_paint::cached(BinaryData::name, BinaryData::name##Size)

// Copies the source rectangle (sx, sy, w, h) of `image` to (dx, dy) at its own size.
void blit(juce::Graphics& g, const juce::Image& image, int dx, int dy, int w, int h, int sx, int sy);

// The embedded font (plain or bold) at a height and horizontal scale.
juce::Font font(float height, bool bold, float horizontal_scale = 1.0f);
juce::Typeface::Ptr typeface(bool bold);

// An 8-bit text read as Latin-1 (null gives an empty text).
juce::String latin1(const char* text);

// Brightness of a pulsing target mark for a blink level 0..1: rises over the first 0.3, then
// falls back to 0.
inline float blink_curve(float level)
{
    return level > 0.3f ? (1.0f - level) * 0.714f : level * 1.6666666f;
}

// Colour of a target mark by the kind of drag that armed it (0 envelope send, 1 LFO send, 2 the
// MIDI-learn page); transparent for any other kind.
juce::Colour target_colour(int drag_kind);

// The black veil over a control of a switched-off zone.
void zone_veil(juce::Graphics& g, int w, int h);

} // namespace gui_paint
