/*
 * Draws the window's background and title strip, and chooses which knobs and other components are
 * visible for the selected LFO and envelope. Painting changes no hover state: it reads the marks
 * that follow_pointer keeps, and that method asks for a repaint when one of them flips. The two
 * visibility methods first hide a whole block of components, then show the group picked by
 * shown_lfo or shown_envelope, so they have to run again after either index changes.
 */
#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/DESTINATION.h"
#include "gui/components/KNOB.h"
#include "gui/components/OC_LFO_LIGHT.h"
#include "gui/components/paint_support.h"

namespace
{
constexpr const char* kVersion = "1.7.5";

void show(juce::Component* c, bool visible)
{
    // Slots of the component arrays may be empty, so the loops below can pass them without a
    // check.
    if (c == nullptr) return;
    c->setVisible(visible);
    c->repaint();
}
} // namespace

void Zendra_Synth_GUI::paint(juce::Graphics& g)
{
    skin_image = ZENDRA_IMAGE(resource_RESOURCES_bmp10001_png);
    g.drawImageAt(skin_image, 0, 0);
    if (hover_randomizer)
    {
        randomizer_image = ZENDRA_IMAGE(resource_RESOURCES_random_png);
        gui_paint::blit(g, randomizer_image, 26, 24, 61, 69, 0, 0);
    }
    g.setFont(gui_paint::font(12.0f, true, 1.0f));
    g.setColour(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x47)));
    // The link to the maker's page is offered only when an address is configured.
    const bool link_shown = hover_title && maker_url.isNotEmpty();
    juce::String title = link_shown ? juce::translate("Go to QELV     ZendraSynth Arvend - version ")
                                    : juce::translate("ZendraSynth Arvend - version ");
    // Alpha rises from 0x47 (71 of 255, faint) to 0xE8 (232 of 255, nearly solid) while the link
    // is offered.
    if (link_shown) g.setColour(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0xE8)));
    g.drawText((title + kVersion).toUpperCase(), 24, 10, 600, 60, juce::Justification::topLeft, false);
    if (link_shown)
    {
        // The same words are drawn again from the same origin, so the blue text covers the start
        // of the dark title. Moving one text means moving the other.
        g.setColour(juce::Colour(111, 111, 255));
        g.drawText(juce::translate("Go to QELV").toUpperCase(), 24, 10, 400, 60, juce::Justification::topLeft, false);
        if (hover_link) g.drawLine(24.0f, 22.0f, 88.0f, 22.0f, 2.0f);
    }
}

void Zendra_Synth_GUI::handleCommandMessage(int id)
{
    // 77 switches the tooltips on and 55 switches them off; other ids are ignored.
    if (id != 77 && id != 55) return;
    tooltips_on = id == 77;
    Init_Tool_Tips();
}

void Zendra_Synth_GUI::LFO_Set_Visible_Or_Invisible()
{
    for (int k = 0; k <= 14; ++k)
        show(knob_component[k], false);
    for (int c = 5; c <= 19; ++c)
        show(oc_component[c], false);
    for (int l = 0; l <= 4; ++l)
        if (light_component[l] != nullptr) light_component[l]->repaint();
    // Each LFO owns three consecutive knobs and one component in each of three runs of five. With
    // shown_lfo 2 these are knobs 6 to 8 and components 7, 12 and 17. An index outside 0 to 4
    // leaves them all hidden.
    if (shown_lfo >= 0 && shown_lfo <= 4)
    {
        const int n = shown_lfo;
        for (int k = 3 * n; k <= 3 * n + 2; ++k)
            show(knob_component[k], true);
        show(oc_component[5 + n], true);
        show(oc_component[10 + n], true);
        show(oc_component[15 + n], true);
    }
    for (int c = 21; c <= 23; ++c)
        if (oc_component[c] != nullptr) oc_component[c]->repaint();
}

void Zendra_Synth_GUI::ADHSR_Set_Visible_Or_Invisible()
{
    for (int k = 38; k <= 55; ++k)
        show(knob_component[k], false);
    for (int k = 15; k <= 23; ++k)
        show(knob_component[k], false);
    for (int l = 5; l <= 7; ++l)
        if (light_component[l] != nullptr) light_component[l]->repaint();
    for (int c = 44; c <= 46; ++c)
        if (oc_component[c] != nullptr) oc_component[c]->setVisible(false);
    // Each envelope owns six knobs from 38 on, three from 15 on and one component from 44 on. With
    // shown_envelope 1 these are knobs 44 to 49 and 18 to 20, and component 45.
    if (shown_envelope >= 0 && shown_envelope <= 2)
    {
        const int e = shown_envelope;
        for (int k = 38 + 6 * e; k <= 43 + 6 * e; ++k)
            show(knob_component[k], true);
        for (int k = 15 + 3 * e; k <= 17 + 3 * e; ++k)
            show(knob_component[k], true);
        if (oc_component[44 + e] != nullptr) oc_component[44 + e]->setVisible(true);
    }
    for (int c = 47; c <= 49; ++c)
        if (oc_component[c] != nullptr) oc_component[c]->repaint();
}
