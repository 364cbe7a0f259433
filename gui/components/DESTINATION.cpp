#include "gui/components/DESTINATION.h"

#include "gui/components/paint_support.h"

namespace
{
const char* const kNames[DESTINATION::kDestinationCount] = {
    "NA",
    "LFO SPEEDER",
    "LFO B RATE",
    "LFO B SHAPE",
    "LFO B SEND 1",
    "LFO B SEND 2",
    "LFO B SEND 3",
    "LFO C RATE",
    "LFO C SHAPE",
    "LFO C SEND 1",
    "LFO C SEND 2",
    "LFO C SEND 3",
    "LFO D RATE",
    "LFO D SHAPE",
    "LFO D SEND 1",
    "LFO D SEND 2",
    "LFO D SEND 3",
    "LFO E RATE",
    "LFO E SHAPE",
    "LFO E SEND 1",
    "LFO E SEND 2",
    "LFO E SEND 3",
    "OSC1 LEVEL",
    "OSC1 COARSE",
    "OSC1 FINE",
    "OSC1 PAN",
    "OSC1 FRAME",
    "OSC1 FRAME START",
    "OSC1 FRAME EFFECT",
    "OSC1 EFFECT P.",
    "OSC1 FRAME DRAW",
    "DRAW SIZE",
    "DRAW X",
    "DRAW Y",
    "DRAW PRESSURE",
    "OSC2 LEVEL",
    "OSC2 COARSE",
    "OSC2 FINE",
    "OSC2 PAN",
    "OSC2 WAVEFORM",
    "OSC3 LEVEL",
    "OSC3 COARSE",
    "OSC3 FINE",
    "OSC3 PAN",
    "OSC3 WAVEFORM",
    "OSC23 MIX",
    "ENV A ATTACK",
    "ENV A HOLD",
    "ENV A DECAY",
    "ENV A SUSTAIN",
    "ENV A RELEASE",
    "ENV A VELOCITY",
    "ENV A SEND 1",
    "ENV A SEND 2",
    "ENV A SEND 3",
    "ENV B ATTACK",
    "ENV B HOLD",
    "ENV B DECAY",
    "ENV B SUSTAIN",
    "ENV B RELEASE",
    "ENV B VELOCITY",
    "ENV B SEND 1",
    "ENV B SEND 2",
    "ENV B SEND 3",
    "ENV C ATTACK",
    "ENV C HOLD",
    "ENV C DECAY",
    "ENV C SUSTAIN",
    "ENV C RELEASE",
    "ENV C VELOCITY",
    "ENV C SEND 1",
    "ENV C SEND 2",
    "ENV C SEND 3",
    "AMP.",
    "SYNC MIX",
    "CUTOFF",
    "RESONANCE",
    "FILTER TYPE",
    "TUBE LEVEL",
    "MFX.DRY/WET",
    "MFX.POS",
    "MFX.DW",
    "DELAY DRY/WET",
    "DELAY TIME",
    "DELAY FEED",
    "REVERB DRY/WET",
    "REVERB COLOR",
    "EFFECTS DRY/WET",
    "PORTAMENTO",
    "PITCH BEND",
    "MASTER LEVEL",
};
} // namespace

DESTINATION::DESTINATION(int box_number, GUI_Exchange*) : box(box_number)
{
    setSize(150, 26);
}

DESTINATION::~DESTINATION()
{
    skin = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

const char* DESTINATION::destination_name(int d)
{
    return d >= 0 && d < kDestinationCount ? kNames[d] : "out";
}

void DESTINATION::paint(juce::Graphics& g)
{
    skin = ZENDRA_IMAGE(resource_RESOURCES_bmp10001_png);
    gui_paint::blit(g, skin, 0, 0, getWidth(), getHeight(), getX(), getY());
    g.setColour(juce::Colour(is_lfo_box() ? 0xFF87EC80 : 0xFFFFE588));
    juce::Font f = gui_paint::font(14.0f, true, 0.7f);
    f.setUnderline(hover);
    g.setFont(f);
    g.setOpacity(active ? 1.0f : 0.5f);
    g.drawText(juce::String::fromUTF8(destination_name(destination)), 0, 0, getWidth(), getHeight(),
               juce::Justification::centredRight, false);
}
