/*
 * Lists the folders under a base path and the .zdr presets of the current folder, and lets arrows
 * or popup menus step through both. The names live in fixed slot arrays, and folder_index and
 * preset_index select from them, -1 meaning none. Arrow clicks are picked up by the timer; they
 * and the menus end in choose_folder(), which relists the presets without loading one, or in
 * load_preset(), which posts the full path. Paths are rebuilt from the slots on demand and come
 * back empty when an index or length does not fit, which stops the load.
 */
#include "gui/components/PRESET_CHOOSER.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/command_codes.h"
#include "formats/bounded_text.h"
#include "gui/components/control_seams.h"
#include "gui/components/paint_support.h"

namespace
{
constexpr int kTimerMs = 25;

// Sorted as the engine sorts its lists, so both index the same order.
void sort_names(std::vector<juce::String>& names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const juce::String& a, const juce::String& b) { return a.compareIgnoreCase(b) < 0; });
}

// The entries of `folder` matching `pattern` (hidden ones left out, not recursive): files by
// their name without extension, folders by their whole name.
std::vector<juce::String> entry_names(const juce::File& folder, const juce::String& pattern, int what)
{
    std::vector<juce::String> names;
    for (const juce::DirectoryEntry& entry :
         juce::RangedDirectoryIterator(folder, false, pattern, what | juce::File::ignoreHiddenFiles))
    {
        const juce::File f = entry.getFile();
        names.push_back(what == juce::File::findDirectories ? f.getFileName() : f.getFileNameWithoutExtension());
    }
    return names;
}

// Stores the names in the slots: a name too long for a slot could not name its file and is left
// out. Returns how many were stored; `not_listed` counts the rest.
int store_names(const std::vector<juce::String>& names, char (*slots)[PRESET_CHOOSER::kNameBytes], int slot_count,
                int& not_listed)
{
    // A long name is skipped without ending the loop. With 3 slots and five names of which the
    // second is too long, the first, third and fourth are stored and not_listed is 2.
    int stored = 0;
    not_listed = 0;
    for (const juce::String& name : names)
    {
        // Measured in UTF-8 bytes, not characters; the >= below leaves room for the terminating
        // zero.
        const size_t bytes = name.getNumBytesAsUTF8();
        if (stored == slot_count || bytes >= static_cast<size_t>(PRESET_CHOOSER::kNameBytes))
        {
            ++not_listed;
            continue;
        }
        copy_text_bounded(slots[stored++], PRESET_CHOOSER::kNameBytes, name.toRawUTF8(), bytes);
    }
    return stored;
}

juce::String not_listed_text(int n, const char* what)
{
    return juce::String(n) + " " + juce::translate(what);
}
} // namespace

PRESET_CHOOSER::PRESET_CHOOSER(GUI_Exchange* shared) : exchange(shared)
{
    setSize(200, 30);
    folder_previous_button = std::make_unique<TQ_Button>(1);
    folder_next_button = std::make_unique<TQ_Button>(2);
    preset_previous_button = std::make_unique<TQ_Button>(1);
    preset_next_button = std::make_unique<TQ_Button>(2);
    addAndMakeVisible(folder_previous_button.get());
    addAndMakeVisible(folder_next_button.get());
    addAndMakeVisible(preset_previous_button.get());
    addAndMakeVisible(preset_next_button.get());
    folder_previous_button->setBounds(0, 2, 13, 13);
    folder_next_button->setBounds(75, 2, 13, 13);
    preset_previous_button->setBounds(96, 2, 13, 13);
    preset_next_button->setBounds(208, 2, 13, 13);
    startTimer(kTimerMs);
}

PRESET_CHOOSER::~PRESET_CHOOSER()
{
    // Stopped before the members are destroyed, since the callback reads the arrow buttons.
    stopTimer();
}

// Drops exactly a dot and three characters: "Pad.zdr" becomes "Pad". The length test comes first
// so the index cannot be negative.
juce::String PRESET_CHOOSER::display_name(const juce::String& name)
{
    const int n = name.length();
    return n >= 4 && name[n - 4] == '.' ? name.substring(0, n - 4) : name;
}

juce::String PRESET_CHOOSER::folder_path(int f) const
{
    // The count is capped by the array size here and in the other index checks, so a larger count
    // cannot read past the slots.
    if (base_path == nullptr || f < 0 || f >= std::min(folder_count, kFolderSlots)) return {};
    // Nothing is inserted between base and folder, so base_path has to end with its own separator.
    return juce::String::fromUTF8(base_path.get()) + juce::String::fromUTF8(folder_names[f]) + separator;
}

juce::String PRESET_CHOOSER::preset_path(int p) const
{
    const juce::String folder = folder_path(folder_index);
    if (folder.isEmpty() || p < 0 || p >= std::min(preset_count, kPresetSlots)) return {};
    const juce::String path = folder + juce::String::fromUTF8(preset_names[p]) + ".zdr";
    // A cut path would name another file: a path that does not fit is refused.
    if (path.getNumBytesAsUTF8() >= static_cast<size_t>(kPostedPathBytes))
    {
        // The handler is optional. The empty result is what makes load_preset() give up without
        // touching the selection.
        if (refused) refused(juce::translate("The path of this preset is too long to load:") + "\n" + path);
        return {};
    }
    return path;
}

// Returns more than the folder: with a preset selected it is the path relative to the base,
// folder, separator, preset and ".zdr".
juce::String PRESET_CHOOSER::get_folder_name() const
{
    if (folder_index < 0 || folder_index >= std::min(folder_count, kFolderSlots)) return {};
    juce::String name = juce::String::fromUTF8(folder_names[folder_index]);
    if (preset_index >= 0 && preset_index < std::min(preset_count, kPresetSlots))
        name += separator + juce::String::fromUTF8(preset_names[preset_index]) + ".zdr";
    return name;
}

void PRESET_CHOOSER::Update_Preset_List(const char* folderPath)
{
    // Recorded before the folder is checked; if the path is empty or no directory, the previous
    // names and count stay in place.
    copy_text_bounded(listed_folder_path, sizeof listed_folder_path, folderPath);
    if (folderPath == nullptr || folderPath[0] == 0) return;
    const juce::File folder(juce::String::fromUTF8(folderPath));
    if (!folder.isDirectory()) return;
    std::vector<juce::String> names = entry_names(folder, "*.zdr", juce::File::findFiles);
    // Sorting comes before storing, so when the slots run out it is the alphabetical tail that is
    // left out.
    sort_names(names);
    // Clears the old names, so a shorter list leaves none behind in the unused slots.
    std::memset(preset_names, 0, sizeof preset_names);
    preset_count = store_names(names, preset_names, kPresetSlots, presets_not_listed);
}

void PRESET_CHOOSER::List_Preset_Folders()
{
    const juce::String base = base_path != nullptr ? juce::String::fromUTF8(base_path.get()) : juce::String();
    if (base.isEmpty() || !juce::File(base).isDirectory()) return;
    // A first listing has no selection yet and starts at the first folder; an existing index is
    // kept even though the names are read anew.
    if (folder_index == -1) folder_index = 0;
    std::vector<juce::String> names = entry_names(juce::File(base), "*", juce::File::findDirectories);
    sort_names(names);
    std::memset(folder_names, 0, sizeof folder_names);
    folder_count = store_names(names, folder_names, kFolderSlots, folders_not_listed);
    if (folder_count == 0)
    {
        // With both at -1 the folder steps and both menus do nothing until a later listing finds a
        // folder.
        folder_count = -1;
        folder_index = -1;
        return;
    }
    const juce::String path = folder_path(folder_index);
    if (path.isEmpty()) return; // an index the list does not hold: the engine's lists follow
    if (path.getNumBytesAsUTF8() < sizeof listed_folder_path) Update_Preset_List(path.toRawUTF8());
    shown_folder_name = juce::String::fromUTF8(folder_names[folder_index]);
    repaint();
}

// Callers pass an f inside the list, because the name is read from the slots below without a
// check.
void PRESET_CHOOSER::choose_folder(int f)
{
    folder_index = f;
    const juce::String path = folder_path(f);
    if (path.getNumBytesAsUTF8() < sizeof listed_folder_path)
        Update_Preset_List(path.toRawUTF8());
    else
    {
        // No preset of a folder this deep could be posted.
        preset_count = 0;
        presets_not_listed = 0;
    }
    shown_folder_name = juce::String::fromUTF8(folder_names[f]);
    repaint();
    // No preset of the new folder is selected yet, so PRESET_DOWN() will begin at (-1 + 1) % n =
    // 0, the first one.
    preset_index = -1;
    folder_changed = true;
}

void PRESET_CHOOSER::FOLDER_UP()
{
    if (folder_index < 0 || folder_count < 1) return;
    const int n = std::min(folder_count, kFolderSlots);
    // Adding n before subtracting keeps the operand of % from going negative: from folder 0 of 5,
    // (0 + 5 - 1) % 5 = 4 wraps to the last.
    choose_folder((folder_index + n - 1) % n);
}

void PRESET_CHOOSER::FOLDER_DOWN()
{
    if (folder_index < 0 || folder_count < 1) return;
    const int n = std::min(folder_count, kFolderSlots);
    choose_folder((folder_index + 1) % n);
}

void PRESET_CHOOSER::PRESET_UP()
{
    if (preset_count < 1) return;
    const int n = std::min(preset_count, kPresetSlots);
    // No selection counts as the first preset, so stepping up from -1 goes to the last one.
    const int from = std::max(preset_index, 0);
    load_preset((from + n - 1) % n);
}

void PRESET_CHOOSER::PRESET_DOWN()
{
    if (preset_count < 1) return;
    const int n = std::min(preset_count, kPresetSlots);
    // No selection (-1) steps to the first preset.
    load_preset((std::max(preset_index, -1) + 1) % n);
}

// The selection and the shown name change only after both the path and the text to post exist; a
// refused preset leaves the display as it was. The text pointer goes out with the POST and is not
// freed here.
void PRESET_CHOOSER::load_preset(int p)
{
    const juce::String path = preset_path(p);
    if (path.isEmpty()) return;
    char* text = new_post_text(path.toRawUTF8(), path.getNumBytesAsUTF8(), kPostedPathBytes);
    if (text == nullptr) return;
    preset_index = p;
    shown_preset_name = juce::String::fromUTF8(preset_names[p]);
    POST(true, cmd::LoadPreset, 0, 0, 0, 0, 0, 0, 0, p, 0, 0, nullptr, text, nullptr);
    if (after_load_posted) after_load_posted(path);
    repaint();
}

void PRESET_CHOOSER::RV_PRESET_FUNCTIONS_MENU_FOLDER()
{
    if (folder_index < 0 || folder_count < 1) return;
    const int n = std::min(folder_count, kFolderSlots);
    juce::PopupMenu menu;
    for (int f = 0; f < n; ++f)
        menu.addItem(f + 1, juce::String::fromUTF8(folder_names[f]));
    if (folders_not_listed > 0)
        menu.addItem(n + 1, not_listed_text(folders_not_listed, "more folders not listed"), false);
    juce::Component::SafePointer<PRESET_CHOOSER> safe(this);
    control_seams::show_menu(menu,
                             [safe, n](int id)
                             {
                                 // The lists may have changed while the menu was open.
                                 if (safe == nullptr || id < 1 || id > n || id > safe->folder_count) return;
                                 safe->choose_folder(id - 1);
                             });
}

void PRESET_CHOOSER::preset_menu()
{
    // The outer max() turns a negative count into an empty list, which still offers the save item,
    // then with id 1.
    const int n = std::max(0, std::min(preset_count, kPresetSlots));
    juce::PopupMenu menu;
    for (int p = 0; p < n; ++p)
        menu.addItem(p + 1, display_name(juce::String::fromUTF8(preset_names[p])));
    if (presets_not_listed > 0)
        menu.addItem(n + 2, not_listed_text(presets_not_listed, "more presets not listed"), false);
    menu.addSeparator();
    menu.addItem(n + 1, juce::translate("Save Preset..."));
    juce::Component::SafePointer<PRESET_CHOOSER> safe(this);
    // The answer names the list the menu showed: a 546 that arrives meanwhile replaces the names,
    // so the item is taken only while the list still has that many entries.
    control_seams::show_menu(menu,
                             [safe, n](int id)
                             {
                                 if (safe == nullptr || id < 1) return;
                                 if (id == n + 1)
                                     safe->save_requested = true;
                                 else if (id <= n && n == std::min(safe->preset_count, kPresetSlots))
                                     safe->load_preset(id - 1);
                             });
}

void PRESET_CHOOSER::mouseDown(const juce::MouseEvent& e)
{
    const int x = e.x;
    // The arrows are child components and receive their own clicks, so the one lying inside this
    // range does not open the menu.
    if (x >= 17 && x <= 95) RV_PRESET_FUNCTIONS_MENU_FOLDER();
    if (x >= 113 && x <= 207 && folder_index >= 0 && folder_count >= 1) preset_menu();
}

void PRESET_CHOOSER::timerCallback()
{
    // One arrow per tick, in this order.
    const std::pair<TQ_Button*, void (PRESET_CHOOSER::*)()> arrows[] = {
        {folder_previous_button.get(), &PRESET_CHOOSER::FOLDER_UP},
        {preset_previous_button.get(), &PRESET_CHOOSER::PRESET_UP},
        {folder_next_button.get(), &PRESET_CHOOSER::FOLDER_DOWN},
        {preset_next_button.get(), &PRESET_CHOOSER::PRESET_DOWN}};
    for (const auto& [button, step] : arrows)
        if (button != nullptr && button->clicked)
        {
            // Cleared before the step so the next tick does not repeat it. Other clicked arrows
            // keep their flag and are served on later ticks, 25 ms apart.
            button->clicked = false;
            (this->*step)();
            return;
        }
}

void PRESET_CHOOSER::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::white);
    g.setFont(gui_paint::font(14.0f, true, 0.7f));
    // Uses the stored display name rather than the slot array, so the loaded preset stays visible
    // while another folder is browsed. With modified_mark set, "Pad" is drawn as "*Pad*".
    const juce::String name = display_name(shown_preset_name);
    const juce::String preset = modified_mark ? "*" + name + "*" : name;
    g.drawText(preset, 112, 0, 96, getHeight(), juce::Justification::centred, true);
    g.drawText(shown_folder_name, 16, 0, 60, getHeight(), juce::Justification::centred, false);
}
