// The title strip's own behaviour: clicks on the randomizer and the maker's link, and the hover
// marks the timer keeps from the pointer's position.
#include "gui/Zendra_Synth_GUI.h"

#include "engine/command_codes.h"

namespace
{
// Title strip areas in window coordinates, bounds included.
struct Area
{
    float x0, y0, x1, y1;
    bool holds(juce::Point<float> p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};
constexpr Area kRandomizerArea{1, 31, 76, 76};
constexpr Area kTitleArea{1, 1, 269, 30};
// Lies wholly inside kTitleArea (x 1 to 87 of 1 to 269, same height), so hover_link is never true
// without hover_title. The paint code nests the underline on that basis.
constexpr Area kLinkArea{1, 1, 87, 30};
} // namespace

void Zendra_Synth_GUI::mouseDown(const juce::MouseEvent& e)
{
    // The position is converted to this window's coordinates because the areas are given in them,
    // while an event carries those of the component it was sent to.
    const juce::Point<float> p = e.getEventRelativeTo(this).position;
    if (kRandomizerArea.holds(p))
    {
        // A full randomize needs Shift or the right button. A plain click posts nothing and shows
        // the explanation instead, so one stray click cannot overwrite the sound.
        if (e.mods.isShiftDown() || e.mods.isRightButtonDown())
            POST(true, cmd::Randomize, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
        else if (services.native_box)
            services.native_box(
                juce::translate("ZendraSynth Arvend 2007 - Randomizer"),
                juce::translate("Please press again with SHIFT (or use RIGHT-CLICK) down to perform a full "
                                "randomize.\n\nAll oscillator, LFO, effects, etc... will be (smartly as possible) "
                                "randomized.\n\nOnly ON / OFF parts of ZS, and Master Level will remain in their "
                                "current state.\n\n\n\n(This randomizer was originally until the 1.2 version, and "
                                "was removed in later versions.)"));
        return;
    }
    // The link exists only when the build names the maker's page.
    if (kTitleArea.holds(p) && maker_url.isNotEmpty() && services.open_url) services.open_url(juce::URL(maker_url));
}

// Runs on every timer tick, so the hover marks follow the pointer without any mouse-move events.
void Zendra_Synth_GUI::follow_pointer()
{
    if (!services.pointer_position) return;
    // A null source component means the point is in screen coordinates.
    const juce::Point<float> p = getLocalPoint(nullptr, services.pointer_position());
    const bool randomizer = kRandomizerArea.holds(p);
    const bool title = kTitleArea.holds(p);
    const bool link = kLinkArea.holds(p);
    // Compared before the fields are overwritten below. The window is repainted just when a mark
    // flips, not on every tick.
    const bool changed = randomizer != hover_randomizer || title != hover_title || link != hover_link;
    if (link != hover_link)
        setMouseCursor(link && maker_url.isNotEmpty() ? juce::MouseCursor::PointingHandCursor
                                                      : juce::MouseCursor::NormalCursor);
    hover_randomizer = randomizer;
    hover_title = title;
    hover_link = link;
    if (changed) repaint();
}
