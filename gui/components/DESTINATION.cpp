/*
 * Turns mouse presses on a send's box into commands and paints the name of its destination. A
 * plain left press starts a drag, Shift with it posts destination 0, and a right press or
 * Ctrl-click opens a menu tree partly greyed by the shown LFO or envelope. The choice comes back
 * later through a callback and is posted with the slot worked out at the press. Nothing here
 * changes `destination` itself, so the painted name stays the same until it is set from outside.
 */
#include "gui/components/DESTINATION.h"

#include "formats/destination_names.h"
#include "gui/components/control_posts.h"
#include "gui/components/control_seams.h"
#include "gui/components/paint_support.h"

DESTINATION::DESTINATION(int box_number, GUI_Exchange*) : box(box_number)
{
    setSize(150, 26);
}

DESTINATION::~DESTINATION()
{
    // The box lets go of its own reference first, since the image cache frees just those images
    // that nobody else holds.
    skin = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

const char* DESTINATION::destination_name(int d)
{
    return d >= 0 && d < kDestinationCount ? kDestinationNames[d] : "out";
}

juce::PopupMenu DESTINATION::destination_menu(bool lfo_menu, int shown)
{
    juce::PopupMenu menu;
    // Ids start at 1 because JUCE reports 0 for a menu closed without a choice.
    const auto item = [](juce::PopupMenu& m, int d)
    { m.addItem(d + 1, juce::String::fromUTF8(kDestinationNames[d]), true, false); };
    const auto submenu = [&](const char* title, int first, int last, bool enabled)
    {
        juce::PopupMenu sub;
        for (int d = first; d <= last; ++d)
            item(sub, d);
        menu.addSubMenu(juce::translate(title), sub, enabled);
    };
    // One index serves both menus, and `lfo_menu` decides how it is read. With shown = 1 the LFO
    // menu greys LFO B and AHDSR A and leaves LFO C to E and AHDSR B and C open; the envelope menu
    // greys AHDSR A and B and leaves all the LFOs and AHDSR C open.
    const int s = shown, e = shown;
    // An LFO may target later LFOs and envelopes from its own letter on; an envelope later
    // envelopes and the LFOs the table allows.
    item(menu, 0);
    item(menu, 1);
    submenu("LFO B", 2, 6, lfo_menu ? s == 0 : e < 2);
    submenu("LFO C", 7, 11, lfo_menu ? s < 2 : true);
    submenu("LFO D", 12, 16, lfo_menu ? s < 3 : true);
    submenu("LFO E", 17, 21, lfo_menu ? s < 4 : true);
    submenu("OSCILLATOR 1", 22, 29, true);
    submenu("DRAWING", 30, 34, true);
    submenu("OSCILLATOR 2", 35, 39, true);
    submenu("OSCILLATOR 3", 40, 44, true);
    item(menu, 45);
    submenu("AHDSR A", 46, 54, lfo_menu ? s == 0 : false);
    submenu("AHDSR B", 55, 63, lfo_menu ? s < 2 : e == 0);
    submenu("AHDSR C", 64, 72, lfo_menu ? s < 3 : e < 2);
    for (int d = 73; d <= 78; ++d)
        item(menu, d);
    submenu("MULTI FX", 79, 81, true);
    submenu("DELAY", 82, 84, true);
    submenu("REVERB", 85, 85, true); // the reverb colour is no destination of these menus
    for (int d = 87; d <= 90; ++d)
        item(menu, d);
    return menu;
}

namespace
{
void show_destination_menu(const juce::PopupMenu& menu, std::function<void(int)> chosen)
{
    control_seams::show_menu(menu,
                             [chosen = std::move(chosen)](int id)
                             {
                                 // Undoes the shift by one: id 1 becomes destination 0, and id 0
                                 // of a dismissed menu becomes -1.
                                 if (chosen) chosen(id - 1);
                             });
}
} // namespace

void DESTINATION::RV_Function_LFO_DEST_Menu(std::function<void(int)> chosen)
{
    show_destination_menu(destination_menu(true, shown_lfo), std::move(chosen));
}

void DESTINATION::RV_Function_ADSR_DEST_Menu(std::function<void(int)> chosen)
{
    show_destination_menu(destination_menu(false, shown_envelope), std::move(chosen));
}

void DESTINATION::mouseEnter(const juce::MouseEvent&)
{
    if (hover) return;
    hover = true;
    repaint();
}

void DESTINATION::mouseExit(const juce::MouseEvent&)
{
    if (!hover) return;
    hover = false;
    repaint();
}

void DESTINATION::mouseDown(const juce::MouseEvent& e)
{
    const juce::ModifierKeys& m = e.mods;
    const bool lfo = is_lfo_box();
    // Boxes 21-23 give slots 0-2 and boxes 47-49 give 3-5, so the slot alone tells an LFO send
    // from an envelope send.
    const int slot = send_slot();
    if (m.isRightButtonDown() || (m.isCtrlDown() && m.isLeftButtonDown()))
    {
        // The choice arrives after the press has returned; the box may be gone by then.
        juce::Component::SafePointer<DESTINATION> self(this);
        auto chosen = [self, lfo, slot](int d)
        {
            // A dismissed menu arrives as -1 and fails both tests, so the send keeps its
            // destination.
            const bool accepted = lfo ? d >= 0 && d <= 999 : d >= 0;
            if (self != nullptr && accepted) post_control(*self, cmd::ChooseDestination, slot, d);
        };
        if (lfo)
            RV_Function_LFO_DEST_Menu(chosen);
        else
            RV_Function_ADSR_DEST_Menu(chosen);
    }
    // Ctrl is excluded because a Ctrl-click has already opened the menu above and must not start a
    // drag as well.
    if (m.isLeftButtonDown() && !m.isCtrlDown())
    {
        if (m.isShiftDown())
            post_control(*this, cmd::ChooseDestination, slot, 0);
        else
            post_control(*this, lfo ? cmd::LfoSendDrag : cmd::EnvelopeSendDrag, box, slot, 1);
    }
}

void DESTINATION::mouseUp(const juce::MouseEvent&)
{
    // Either drag may be the one under way; ending both is harmless for the other.
    post_control(*this, cmd::LfoSendDrag, box);
    post_control(*this, cmd::EnvelopeSendDrag, box);
}

void DESTINATION::paint(juce::Graphics& g)
{
    skin = ZENDRA_IMAGE(resource_RESOURCES_bmp10001_png);
    // The source offset is the box's own position, so the piece of the bitmap that belongs at this
    // place is drawn.
    gui_paint::blit(g, skin, 0, 0, getWidth(), getHeight(), getX(), getY());
    g.setColour(juce::Colour(is_lfo_box() ? 0xFF87EC80 : 0xFFFFE588));
    juce::Font f = gui_paint::font(14.0f, true, 0.7f);
    f.setUnderline(hover);
    g.setFont(f);
    // Must follow setColour, which would replace the opacity along with the colour.
    g.setOpacity(active ? 1.0f : 0.5f);
    g.drawText(juce::String::fromUTF8(destination_name(destination)), 0, 0, getWidth(), getHeight(),
               juce::Justification::centredRight, false);
}
