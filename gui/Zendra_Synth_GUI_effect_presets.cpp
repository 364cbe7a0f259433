// The four effect-preset menus over the effect panels' titles and their save dialog: a menu lists
// the effect presets of its kind and posts 624 for the one chosen; its last item asks for a file
// and posts 623. Menus, dialogs and questions open without waiting; their answers arrive later.
#include "engine/command_codes.h"
#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/control_seams.h"

#include <vector>

namespace
{
// The texts of one menu. The pattern serves twice: it filters the files listed and supplies the
// extension that a saved file receives.
struct Effect_Menu_Kind
{
    const char* pattern;
    const char* save_item;
};
// Indexed by the kind that callers pass and that travels in the posted record, so the rows must
// keep this order: 0 multi-effect, 1 delay, 2 reverb, 3 all effects.
const Effect_Menu_Kind kEffectMenus[4] = {{"*.mfx", "Save MultiFX Preset..."},
                                          {"*.dly", "Save Delay Preset..."},
                                          {"*.rvb", "Save Reverb Preset..."},
                                          {"*.eff", "Save Effect Preset..."}};
constexpr int kDelayMenu = 1;

// `file` with the pattern's extension ("*.rvb" gives ".rvb") in place of its own last one.
juce::File with_pattern_extension(const juce::File& file, const juce::String& pattern)
{
    // Dropping the two characters "*." from "*.rvb" leaves "rvb", and the next line puts the dot
    // back.
    juce::String extension = pattern.substring(2);
    if (!extension.startsWithChar('.')) extension = "." + extension;
    juce::String name = file.getFileName();
    // Cuts at the last dot only: with "*.rvb", "hall.big.wav" becomes "hall.big.rvb", and "hall"
    // without a dot becomes "hall.rvb".
    const int dot = name.lastIndexOfChar('.');
    if (dot >= 0) name = name.substring(0, dot);
    return file.getSiblingFile(name + extension);
}
} // namespace

void Zendra_Synth_GUI::Effect_Preset_Menu(int kind)
{
    if (kind < 0 || kind > 3) return;
    // The delay menu does not open until a folder has been set; the other kinds still open then,
    // with nothing but their save item.
    if (kind == kDelayMenu && save_folder_path == nullptr) return;
    const Effect_Menu_Kind& menu_kind = kEffectMenus[kind];

    // A missing or unknown folder lists nothing: the menu holds the save item alone.
    std::vector<juce::File> files;
    const juce::String folder = save_folder_path != nullptr ? juce::String::fromUTF8(save_folder_path) : juce::String();
    // The folder text is tested first because juce::File expects an absolute path; an empty text
    // fails the test and the list stays empty. The search does not enter subfolders.
    if (juce::File::isAbsolutePath(folder))
        for (const juce::DirectoryEntry& entry :
             juce::RangedDirectoryIterator(juce::File(folder), false, juce::translate(menu_kind.pattern),
                                           juce::File::findFiles | juce::File::ignoreHiddenFiles))
            files.push_back(entry.getFile());

    juce::PopupMenu menu;
    const int n = static_cast<int>(files.size());
    // Item ids start at 1 because JUCE reports 0 for a menu closed without a choice. With three
    // files the ids 1 to 3 load and 4 saves; with none, id 1 is the save item.
    for (int k = 0; k < n; ++k)
        menu.addItem(k + 1, files[static_cast<size_t>(k)].getFileNameWithoutExtension(), true, false);
    menu.addSeparator();
    menu.addItem(n + 1, juce::translate(menu_kind.save_item), true, false);

    // The answer arrives after this method has returned, when the window may already be deleted,
    // so the callbacks hold a SafePointer that turns null instead of a bare this.
    juce::Component::SafePointer<Zendra_Synth_GUI> safe(this);
    control_seams::show_menu(menu,
                             [safe, files, kind, n](int id)
                             {
                                 if (safe == nullptr || id < 1 || id > n + 1) return;
                                 if (id <= n)
                                 {
                                     // The callback owns a copy of the list the menu was built
                                     // from, so an id still names the file the user saw, even if
                                     // the folder has changed since.
                                     safe->post_effect_preset(cmd::LoadEffectPreset, kind,
                                                              files[static_cast<size_t>(id - 1)].getFullPathName());
                                     return;
                                 }
                                 // The pattern is read again from the static table, as the local
                                 // menu_kind reference is not captured. Only result 1 posts a
                                 // save.
                                 safe->CP_GetSaveFile(kEffectMenus[kind].pattern,
                                                      [safe, kind](int result, const juce::String& path)
                                                      {
                                                          if (safe != nullptr && result == 1)
                                                              safe->post_effect_preset(cmd::SaveEffectPreset, kind,
                                                                                       path);
                                                      });
                             });
}

void Zendra_Synth_GUI::CP_GetSaveFile(const char* pattern, std::function<void(int, const juce::String&)> done)
{
    const juce::String chosen_pattern = juce::String::fromUTF8(pattern);
    const juce::String title = juce::translate("Choose a file to save...");
    const juce::String folder = save_folder_path != nullptr ? juce::String::fromUTF8(save_folder_path) : juce::String();
    const juce::File start = juce::File::isAbsolutePath(folder) ? juce::File(folder) : juce::File();

    juce::Component::SafePointer<Zendra_Synth_GUI> safe(this);
    // The shared continuation of both dialog routes below. It holds its own copies of the pattern
    // and of done, since the caller's arguments are gone by the time a file is chosen. If the
    // window has been deleted, done is not called.
    auto chosen = [safe, chosen_pattern, done](const juce::File& file)
    {
        if (safe == nullptr) return;
        if (file.getFullPathName().isEmpty())
        {
            done(-1, {});
            return;
        }
        // The extension is forced before the length and overwrite checks, so both judge the name
        // that will really be posted.
        const juce::File target = with_pattern_extension(file, chosen_pattern);
        const juce::String path = target.getFullPathName();
        // A cut path would name another file: refused instead.
        if (path.getNumBytesAsUTF8() >= kEffectPresetPathBytes)
        {
            if (safe->services.alert)
                safe->services.alert(juce::MessageBoxIconType::WarningIcon, juce::translate("Warning"),
                                     juce::translate("The path of this file is too long:") + "\n" + path);
            done(-1, {});
            return;
        }
        // The dialog warned about the name typed, not about the one the extension makes.
        if (target != file && target.exists() && safe->services.confirm)
        {
            safe->services.confirm(juce::translate("Replace file?"),
                                   juce::translate("The file already exists. Replace it?") + "\n" + path,
                                   [done, path](bool yes) { done(yes ? 1 : -1, yes ? path : juce::String()); });
            return;
        }
        done(1, path);
    };

    // A chooser supplied by the services replaces the JUCE dialog and feeds the same continuation,
    // so the checks above apply to it too.
    if (services.choose_save_file)
    {
        services.choose_save_file(title, start, chosen_pattern, chosen);
        return;
    }
#if JUCE_LINUX
    constexpr bool native_dialog = false; // not a helper program: a user and a test under Xvfb see the same
#else
    constexpr bool native_dialog = true;
#endif
    // launchAsync returns at once and the chooser must outlive its dialog, so a member owns it.
    effect_preset_chooser =
        std::make_unique<juce::FileChooser>(title, start, chosen_pattern, native_dialog, false, nullptr);
    effect_preset_chooser->launchAsync(juce::FileBrowserComponent::saveMode |
                                           juce::FileBrowserComponent::canSelectFiles |
                                           juce::FileBrowserComponent::warnAboutOverwriting,
                                       [chosen](const juce::FileChooser& chooser)
                                       {
                                           const juce::File file = chooser.getResult();
                                           if (file != juce::File()) chosen(file);
                                       });
}

void Zendra_Synth_GUI::post_effect_preset(int code, int kind, const juce::String& path)
{
    // Checked here as well because a path picked from the menu for loading has not been through
    // the save dialog's length check.
    if (path.getNumBytesAsUTF8() >= kEffectPresetPathBytes)
    {
        if (services.alert)
            services.alert(juce::MessageBoxIconType::WarningIcon, juce::translate("Warning"),
                           juce::translate("The path of this file is too long:") + "\n" + path);
        return;
    }
    char* text = new_post_text(path.toRawUTF8(), path.getNumBytesAsUTF8(), kEffectPresetPathBytes);
    // Without a text there is nothing to load or save, so no record is posted.
    if (text == nullptr) return;
    POST(true, code, 0, 0, 0, 0, 0, 0, 0, kind, 0, 0, nullptr, text, nullptr);
}
