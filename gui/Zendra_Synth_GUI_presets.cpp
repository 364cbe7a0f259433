// The window's preset dialogs and the preset browser's connections: the save and open dialogs
// (posting 636 and 633), the old-preset warning, the report of a failed save, and the requests of
// the preset page's bar served by the chooser. Nothing here waits in a modal loop: dialogs and
// questions answer later through their callbacks, on the message thread.
#include "gui/Zendra_Synth_GUI.h"

#include <algorithm>

#include "engine/command_codes.h"
#include "formats/bounded_text.h"
#include "gui/components/PRESET_CHOOSER.h"
#include "gui/components/PRESET_SCREEN.h"
#include "gui/components/PRESET_SCREEN_Draw.h"

namespace
{
constexpr size_t kPostedPathBytes = 256;
constexpr int kLastOldPresetYear = 2016;

// The file as it is saved: with the preset extension, added to whatever name was typed so that a
// name with dots of its own keeps them ("St.Pad" is saved as "St.Pad.zdr").
juce::File with_preset_extension(const juce::File& chosen)
{
    const juce::String name = chosen.getFileName();
    return name.endsWithIgnoreCase(".zdr") ? chosen : chosen.getSiblingFile(name + ".zdr");
}

bool fits_posted_path(const juce::String& path)
{
    return path.getNumBytesAsUTF8() < kPostedPathBytes;
}

void launch_preset_chooser(std::unique_ptr<juce::FileChooser>& holder, bool save, const juce::File& start,
                           std::function<void(const juce::File&)> chosen)
{
#if JUCE_LINUX || JUCE_BSD
    constexpr bool native = false; // the framework's own dialog
#else
    constexpr bool native = true;
#endif
    // The open dialog carries the save dialog's title as well.
    holder =
        std::make_unique<juce::FileChooser>(juce::translate("Save Preset"), start, "*.zdr", native, false, nullptr);
    // The overwrite question is asked after the extension is forced on, for the file really written.
    const int flags = (save ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode) |
                      juce::FileBrowserComponent::canSelectFiles;
    holder->launchAsync(flags,
                        [chosen = std::move(chosen)](const juce::FileChooser& dialog)
                        {
                            const juce::File file = dialog.getResult();
                            if (file != juce::File() && chosen) chosen(file);
                        });
}
} // namespace

void Zendra_Synth_GUI::connect_preset_browser()
{
    services.choose_preset_file =
        [this](bool save, const juce::File& start, std::function<void(const juce::File&)> chosen)
    { launch_preset_chooser(preset_dialog, save, start, std::move(chosen)); };
    services.save_preset = [this] { save_preset(); };
    services.open_preset = [this] { open_preset(); };
    services.old_preset_warning = [this](const juce::String& path) { old_preset_warning(path); };
    auto refused = [this](const juce::String& message)
    {
        if (services.alert) services.alert(juce::MessageBoxIconType::WarningIcon, juce::translate("Preset"), message);
    };
    if (preset_chooser != nullptr)
    {
        PRESET_CHOOSER* chooser = preset_chooser;
        services.folder_up = [chooser] { chooser->FOLDER_UP(); };
        services.folder_down = [chooser] { chooser->FOLDER_DOWN(); };
        services.preset_up = [chooser] { chooser->PRESET_UP(); };
        services.preset_down = [chooser] { chooser->PRESET_DOWN(); };
        services.folder_menu = [chooser] { chooser->RV_PRESET_FUNCTIONS_MENU_FOLDER(); };
        chooser->after_load_posted = [this](const juce::String& path)
        {
            if (services.old_preset_warning) services.old_preset_warning(path);
        };
        chooser->refused = refused;
    }
    if (preset_screen != nullptr && preset_screen->list != nullptr) preset_screen->list->refused = refused;
}

juce::File Zendra_Synth_GUI::preset_dialog_start() const
{
    // The engine's Presets folder (it follows a relocated data folder); before it is known, the
    // one in the music folder.
    juce::File presets;
    if (preset_chooser != nullptr && preset_chooser->base_path != nullptr && preset_chooser->base_path[0] != 0)
        presets = juce::File(juce::String::fromUTF8(preset_chooser->base_path.get()));
    else if (services.music_folder)
        presets = services.music_folder().getChildFile("ZendraSynth Arvend Data").getChildFile("Presets");
    const juce::String in_folder = preset_chooser != nullptr ? preset_chooser->get_folder_name() : juce::String();
    return in_folder.isEmpty() ? presets : presets.getChildFile(in_folder);
}

void Zendra_Synth_GUI::refuse_long_path(const juce::String& path)
{
    if (services.alert)
        services.alert(juce::MessageBoxIconType::WarningIcon, juce::translate("Preset"),
                       juce::translate("The path of this preset is too long:") + "\n" + path);
}

void Zendra_Synth_GUI::save_preset()
{
    if (!services.choose_preset_file) return;
    juce::Component::SafePointer<Zendra_Synth_GUI> safe(this);
    services.choose_preset_file(true, preset_dialog_start(),
                                [safe](const juce::File& chosen)
                                {
                                    if (safe != nullptr) safe->save_preset_as(with_preset_extension(chosen));
                                });
}

void Zendra_Synth_GUI::save_preset_as(const juce::File& file)
{
    const juce::String path = file.getFullPathName();
    // A cut path would save into another file: a path that does not fit is refused.
    if (!fits_posted_path(path)) return refuse_long_path(path);
    juce::Component::SafePointer<Zendra_Synth_GUI> safe(this);
    auto post_save = [safe, path]
    {
        if (safe == nullptr) return;
        char* text = safe->new_post_text(path.toRawUTF8(), path.getNumBytesAsUTF8(), kPostedPathBytes);
        if (text != nullptr) safe->POST(true, cmd::SavePreset, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, text, nullptr);
    };
    if (!file.exists() || !services.confirm) return post_save();
    services.confirm(juce::translate("Save Preset"),
                     juce::translate("This file already exists. Replace it?") + "\n" + path,
                     [post_save](bool replace)
                     {
                         if (replace) post_save();
                     });
}

void Zendra_Synth_GUI::open_preset()
{
    if (!services.choose_preset_file) return;
    juce::Component::SafePointer<Zendra_Synth_GUI> safe(this);
    services.choose_preset_file(false, preset_dialog_start(),
                                [safe](const juce::File& chosen)
                                {
                                    if (safe != nullptr) safe->open_preset_file(chosen);
                                });
}

void Zendra_Synth_GUI::open_preset_file(const juce::File& file)
{
    const juce::String path = file.getFullPathName();
    if (!fits_posted_path(path)) return refuse_long_path(path);
    // The file's place in the chooser's list of the selected folder, or 0 when it is not there.
    int index = 0;
    if (preset_chooser != nullptr && preset_chooser->folder_index >= 0 && preset_chooser->preset_count > 0)
    {
        const juce::String name = file.getFileNameWithoutExtension();
        const int n = std::min(preset_chooser->preset_count, PRESET_CHOOSER::kPresetSlots);
        for (int p = 0; p < n; ++p)
            if (name.equalsIgnoreCase(juce::String::fromUTF8(preset_chooser->preset_names[p])))
            {
                index = p;
                break;
            }
    }
    char* text = new_post_text(path.toRawUTF8(), path.getNumBytesAsUTF8(), kPostedPathBytes);
    if (text == nullptr) return;
    POST(true, cmd::LoadPreset, 0, 0, 0, 0, 0, 0, 0, index, 0, 0, nullptr, text, nullptr);
    old_preset_warning(path);
}

void Zendra_Synth_GUI::old_preset_warning(const juce::String& path)
{
    // A time that cannot be read counts as old.
    juce::Time modified;
    if (path.isNotEmpty() && juce::File::isAbsolutePath(path) && services.file_time)
        modified = services.file_time(juce::File(path));
    if (modified.toMilliseconds() != 0 && modified.getYear() > kLastOldPresetYear) return;
    if (services.native_box)
        services.native_box(juce::translate("WARNING - Old Preset loading"),
                            juce::translate("This preset seems to come from original version.\n\nIt may actually "
                                            "cause crash on this newest version."));
}

void Zendra_Synth_GUI::execute_save_failure(const COMMAND_POST& post)
{
    const juce::String path =
        post.text != nullptr
            ? juce::String::fromUTF8(post.text, static_cast<int>(bounded_text_length(post.text, kPostedPathBytes)))
            : juce::String();
    const juce::String why = post.i1 == 1 ? juce::translate("Too many saves were waiting.")
                                          : juce::translate("The file could not be written.");
    if (services.alert)
        services.alert(juce::MessageBoxIconType::WarningIcon, juce::translate("Preset not saved"),
                       juce::translate("The preset could not be saved:") + "\n" + path + "\n\n" + why + " " +
                           juce::translate("Any file of that name is unchanged."));
}
