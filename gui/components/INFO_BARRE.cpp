#include "gui/components/INFO_BARRE.h"

#include <cmath>

#include "gui/components/paint_support.h"

INFO_BARRE::INFO_BARRE(GUI_Exchange* shared) : exchange(shared)
{
    setSize(600, 400);
}

INFO_BARRE::~INFO_BARRE()
{
    stopTimer();
    background_image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

void INFO_BARRE::RV_Print_RED(const char* text, int number, juce::Graphics& g)
{
    juce::String line = juce::String::fromUTF8(text);
    if (number >= 0) line << number;
    g.setColour(juce::Colours::white);
    g.setFont(gui_paint::font(static_cast<float>(getHeight()), false, 0.8f));
    g.drawText(line, 3, 0, getWidth(), getHeight(), juce::Justification::centredLeft, false);
}

void INFO_BARRE::paint(juce::Graphics& g)
{
    background_image = ZENDRA_IMAGE(resource_RESOURCES_bmp10012_png);
    g.fillAll(juce::Colour(0xff864f4f));
    g.setColour(juce::Colour(0xffc4a9a9));
    g.drawRect(0, 0, getWidth(), getHeight(), 1);

    if (drag_hint) return RV_Print_RED("PLEASE DRAG AND DROP TO DESTINATION.", -1, g);
    if (info_text != nullptr && info_text[0] != 0) return RV_Print_RED(info_text.get(), -1, g);
    switch (page)
    {
    case 0:
        if (!oscillator_on) return RV_Print_RED("OSC 1 DISABLED", -1, g);
        {
            const int n = frame_count < 1 ? 1 : frame_count;
            RV_Print_RED("FRAME ", static_cast<int>(static_cast<float>(n) * frame_position) % n, g);
            float p = frame_position;
            if (p > 1.0f) p -= std::floor(p);
            gui_paint::blit(g, background_image, 120, 3, 173, 13, 161, 271);
            const int bar = static_cast<int>(p * 170.5f);
            if (bar > 0) gui_paint::blit(g, background_image, 122, 5, bar, 9, 161, 283);
        }
        return;
    case 1:
        return RV_Print_RED("ENVELOPES", -1, g);
    case 2:
        return RV_Print_RED("OPTION SETTINGS / LFOS", -1, g);
    case 3:
        return RV_Print_RED("MIDI LEARN", -1, g);
    case 4:
        if (preset_name != nullptr)
        {
            juce::String line = "CURRENT PRESET: ";
            const juce::String name = juce::String::fromUTF8(preset_name.get());
            line << (preset_modified ? "*" + name + "*" : name);
            RV_Print_RED(line.toRawUTF8(), -1, g);
        }
        return;
    default:
        return;
    }
}
