#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the controls take from the desktop that a test cannot drive through mouse events: the
// pointer position their 10 ms polls read, and the popup menus they open. Menus are always shown
// asynchronously, so no press handler waits in a modal loop; the answer arrives later through
// `done` (0 = dismissed), on the message thread. Tests replace both through the setters.
namespace control_seams
{
using Menu_Done = std::function<void(int chosen_id)>;
using Menu_Presenter = std::function<void(const juce::PopupMenu& menu, Menu_Done done)>;
using Pointer_Source = std::function<juce::Point<int>()>;

// The desktop pointer in whole screen pixels.
juce::Point<int> pointer_position();

// The pointer in the coordinates of `c`'s parent (those of `c`'s own bounds), or in screen
// coordinates when `c` has no parent.
juce::Point<int> pointer_in_parent(const juce::Component& c);

// Whether the pointer lies inside `c`'s bounds (left and top inclusive, right and bottom exclusive).
bool pointer_inside(const juce::Component& c);

// One tick of a drop target's poll: Inside while the pointer is inside `c` (on every tick; sets
// `drop_hover`), Left on the first tick after it left (clears `drop_hover`), else Nothing.
enum class Drop_Poll
{
    Nothing,
    Inside,
    Left
};
Drop_Poll poll_drop_target(const juce::Component& c, bool& drop_hover);

// Shows `menu` at the pointer without waiting; `done` receives the chosen item id.
void show_menu(const juce::PopupMenu& menu, Menu_Done done);

// Replace the pointer and the menu presenter; an empty function restores the desktop's.
void set_pointer_source(Pointer_Source source);
void set_menu_presenter(Menu_Presenter presenter);
} // namespace control_seams
