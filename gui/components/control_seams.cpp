/*
 * Sends the controls' pointer reads and menu openings to an installed replacement, or to the
 * desktop when there is none. The hit test and the drop poll both get the pointer through
 * pointer_position, so one source steers them together. Both replacements are process-wide and
 * stay until set again.
 */
#include "gui/components/control_seams.h"

#include "gui/components/pointer_seam.h"

namespace control_seams
{
namespace
{
Menu_Presenter& menu_presenter()
{
    static Menu_Presenter presenter;
    return presenter;
}
} // namespace

juce::Point<int> pointer_position()
{
    return pointer_seam::screen_position().roundToInt();
}

juce::Point<int> pointer_in_parent(const juce::Component& c)
{
    const juce::Point<int> screen = pointer_position();
    const juce::Component* parent = c.getParentComponent();
    return parent != nullptr ? parent->getLocalPoint(nullptr, screen) : screen;
}

bool pointer_inside(const juce::Component& c)
{
    // getBounds is in the parent's space, so the pointer is converted to that space and not to c's
    // own.
    return c.getBounds().contains(pointer_in_parent(c));
}

Drop_Poll poll_drop_target(const juce::Component& c, bool& drop_hover)
{
    if (pointer_inside(c))
    {
        drop_hover = true;
        return Drop_Poll::Inside;
    }
    if (!drop_hover) return Drop_Poll::Nothing;
    drop_hover = false;
    return Drop_Poll::Left;
}

void show_menu(const juce::PopupMenu& menu, Menu_Done done)
{
    if (menu_presenter())
    {
        menu_presenter()(menu, std::move(done));
        return;
    }
    juce::PopupMenu shown(menu);
    shown.showMenuAsync(juce::PopupMenu::Options(),
                        [done = std::move(done)](int chosen)
                        {
                            if (done) done(chosen);
                        });
}

void set_pointer_source(Pointer_Source source)
{
    // An empty source must not be wrapped: the lambda would count as installed and throw on its
    // first call.
    if (source)
        pointer_seam::installed_source() = [source = std::move(source)] { return source().toFloat(); };
    else
        pointer_seam::installed_source() = nullptr;
}

void set_menu_presenter(Menu_Presenter presenter)
{
    menu_presenter() = std::move(presenter);
}
} // namespace control_seams
