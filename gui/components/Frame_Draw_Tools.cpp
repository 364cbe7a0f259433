/*
 * Maps a press on the strip, by its column, to a pending action or a menu whose later choice
 * becomes one. `pending_action` holds a single value, so a new choice replaces one that has not
 * been picked up yet. Values that belong to an action, the tool value or the movie path, are
 * stored before the action is set. Menu callbacks hold a safe pointer, because the strip may be
 * destroyed while a menu is open.
 */
#include "gui/components/Frame_Draw_Tools.h"

#include "gui/components/control_seams.h"
#include "gui/components/paint_support.h"

#include <vector>

namespace
{
// The position in the list fixes the action: entry 3, "Remove Current Frame...", has id 4 and
// becomes 103. Reordering the texts would change what they trigger, and the count of 12 is
// repeated where the menu is opened.
const char* const kOperationItems[] = {"Stabilize Tool...(Little Drifts)",
                                       "Stabilize Tool...(Large Drifts)",
                                       "Stabilize Tool...(Maximum Detection)",
                                       "Remove Current Frame...",
                                       "Remove All Frames Before Start...",
                                       "Remove All Frames After Start...",
                                       "Init All Frames...",
                                       "Normalize Frames...",
                                       "Normalize Each Frames Individually...",
                                       "Deploy Frames to 1024 Frames...",
                                       "Deploy Frames to 2048 Frames...",
                                       "Insert 10 Silent Frame At End..."};
// Entries 0-2 become actions 200-202 in this order.
const char* const kImportItems[] = {"Import From Sound File...", "Import Simply Like a Sampler...",
                                    "Import Simply Like a Sampler (Looped)..."};

// Strip columns (pixels, inclusive).
constexpr int kLastCellX = 189;
// Columns 0-189 make ten cells of 19 pixels: x = 189 gives cell 9.
constexpr int kCellWidth = 19;
constexpr int kOperationsFrom = 199, kOperationsTo = 216;
constexpr int kImportFrom = 226, kImportTo = 269;
// This area is split twice: rows 0-8 hold the arrows, left up to column 283 and right from 284,
// and the rows below open the movie menu.
constexpr int kMoviesFrom = 273, kMoviesTo = 295;
constexpr int kLeftArrowTo = 283;
constexpr int kArrowRowsTo = 8;

juce::PopupMenu item_menu(const char* const* items, int count)
{
    juce::PopupMenu menu;
    for (int i = 0; i < count; ++i)
        menu.addItem(i + 1, juce::translate(items[i]), true, false);
    return menu;
}

// The movie files of a folder, as the folder lists them.
std::vector<juce::File> movie_files(const char* folder_path)
{
    std::vector<juce::File> files;
    if (folder_path == nullptr || folder_path[0] == 0) return files;
    const juce::String path = juce::String::fromUTF8(folder_path);
    // juce::File expects an absolute path, so a relative one yields an empty list, just as a null
    // or empty path does.
    if (!juce::File::isAbsolutePath(path)) return files;
    for (const juce::DirectoryEntry& entry : juce::RangedDirectoryIterator(
             juce::File(path), false, "*.zmv", juce::File::findFiles | juce::File::ignoreHiddenFiles))
        files.push_back(entry.getFile());
    return files;
}
} // namespace

Frame_Draw_Tools::Frame_Draw_Tools(GUI_Exchange* shared) : exchange(shared)
{
    setSize(296, 19);
    // A default that can be replaced; callers test `warn` first, since calling an empty
    // std::function throws.
    warn = [](const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message,
                                               juce::translate("OK"));
    };
}

Frame_Draw_Tools::~Frame_Draw_Tools()
{
    image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

void Frame_Draw_Tools::paint(juce::Graphics& g)
{
    image = ZENDRA_IMAGE(resource_RESOURCES_bmp10015_png);
    gui_paint::blit(g, image, 0, 0, getWidth(), 19, 0, 0);
    const int t = selected_tool;
    // The bitmap's second row, from y = 19, holds the highlighted cells: tool 3 copies the square
    // at (57, 19) over the one at (57, 0).
    gui_paint::blit(g, image, 19 * t, 0, 19, 19, 19 * t, 19);
}

void Frame_Draw_Tools::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown() && !e.mods.isRightButtonDown()) return;
    const int x = e.getPosition().x;
    const int y = e.getPosition().y;
    // Integer division rounds towards zero, so without this test x = -5 would pick cell 0.
    if (x < 0) return;
    juce::Component::SafePointer<Frame_Draw_Tools> safe(this);
    if (x <= kLastCellX)
    {
        // The highlight moves when the engine answers with its new tool.
        const int cell = x / kCellWidth;
        // The cell is passed on as the middle of its tenth: cell 3 gives 0.35 and cell 9 gives
        // 0.95.
        draw_size_value = (static_cast<float>(cell) + 0.5f) / 10.0f;
        pending_action = kToolCell;
        repaint();
    }
    else if (x >= kOperationsFrom && x <= kOperationsTo)
        control_seams::show_menu(item_menu(kOperationItems, 12),
                                 [safe](int id)
                                 {
                                     // Id 0 from a dismissed menu is ignored, which leaves an
                                     // earlier pending action in place.
                                     if (safe != nullptr && id >= 1 && id <= 12)
                                         safe->pending_action = kFirstOperation + id - 1;
                                 });
    else if (x >= kImportFrom && x <= kImportTo)
        control_seams::show_menu(item_menu(kImportItems, 3),
                                 [safe](int id)
                                 {
                                     if (safe != nullptr && id >= 1 && id <= 3)
                                         safe->pending_action = kFirstImport + id - 1;
                                 });
    else if (x >= kMoviesFrom && x <= kMoviesTo)
    {
        if (y > kArrowRowsTo)
            RV_Function_Menu_OSC1_MENU_FRAME();
        else if (e.mods.isShiftDown())
            pending_action = kRandomMovie;
        else
            pending_action = x <= kLeftArrowTo ? kPreviousMovie : kNextMovie;
    }
}

void Frame_Draw_Tools::RV_Function_Menu_OSC1_MENU_FRAME()
{
    // A null `movies_path` gives an empty list too, so the warning also appears before the folder
    // is known.
    const std::vector<juce::File> files = movie_files(movies_path.get());
    if (files.empty())
    {
        if (warn)
            warn(juce::translate("Warning"),
                 juce::translate("No ZMV (Zendra Movie File) in Movie Folder, please put wav files in this folder, and "
                                 "use \"Batch Convert All sound files to Frame Movie Files...\" in frame menu"));
        return;
    }
    juce::PopupMenu menu;
    const int n = static_cast<int>(files.size());
    if (n <= kMoviesPerSubmenu)
        for (int k = 0; k < n; ++k)
            menu.addItem(k + 1, files[static_cast<size_t>(k)].getFileNameWithoutExtension(), true, false);
    else
        for (int first = 0; first < n; first += kMoviesPerSubmenu)
        {
            juce::PopupMenu group;
            for (int k = first; k < n && k < first + kMoviesPerSubmenu; ++k)
                group.addItem(k + 1, files[static_cast<size_t>(k)].getFileNameWithoutExtension(), true, false);
            menu.addSubMenu("Movies " + files[static_cast<size_t>(first)].getFileNameWithoutExtension() + "  ", group);
        }
    juce::Component::SafePointer<Frame_Draw_Tools> safe(this);
    control_seams::show_menu(menu,
                             [safe, files](int id)
                             {
                                 if (safe != nullptr && id >= 1 && id <= static_cast<int>(files.size()))
                                     safe->choose_movie(files[static_cast<size_t>(id - 1)], id - 1);
                             });
}

void Frame_Draw_Tools::choose_movie(const juce::File& file, int k)
{
    // The byte count leaves out the closing zero, so 255 bytes just fill a 256-byte text.
    const juce::String path = file.getFullPathName();
    // A cut path would name another file: refused instead.
    if (path.getNumBytesAsUTF8() > kMoviePathLimit)
    {
        if (warn)
            warn(juce::translate("Warning"), juce::translate("The path of this movie file is too long:") + "\n" + path);
        return;
    }
    // The path is stored before the action, so the action never refers to an older path.
    path.copyToUTF8(movie_path, sizeof movie_path);
    pending_action = kFirstMovieFile + k;
}
