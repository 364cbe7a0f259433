#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/components/pointer_seam.h"

#include <functional>
#include <memory>

class ProgressBarThread;

// What the window asks of the desktop and the user beyond drawing: where the pointer is, which
// modifier keys are down, messages, the web browser, the file system and the worker. Every entry
// has a working default; tests replace entries to script them. Nothing here waits in a modal loop:
// messages and choosers return at once and report later through their callbacks.
struct Gui_Services
{
    // Pointer position in screen coordinates.
    std::function<juce::Point<float>()> pointer_position = [] { return pointer_seam::screen_position(); };
    // Modifier keys held now.
    std::function<juce::ModifierKeys()> modifier_keys = []
    { return juce::ModifierKeys::getCurrentModifiersRealtime(); };

    // A message window with one OK button, shown without waiting for the answer.
    std::function<void(juce::MessageBoxIconType, const juce::String& title, const juce::String& message)> alert =
        [](juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
    { juce::AlertWindow::showMessageBoxAsync(icon, title, message, juce::translate("OK")); };
    // The platform's own message box, shown without waiting.
    std::function<void(const juce::String& title, const juce::String& message)> native_box =
        [](const juce::String& title, const juce::String& message)
    { juce::NativeMessageBox::showMessageBoxAsync(juce::MessageBoxIconType::NoIcon, title, message); };
    // Opens a web page in the default browser; a failure is not reported.
    std::function<void(const juce::URL&)> open_url = [](const juce::URL& url) { url.launchInDefaultBrowser(); };

    // The user's music folder, where the data folder and its rescan marker live.
    std::function<juce::File()> music_folder = []
    { return juce::File::getSpecialLocation(juce::File::userMusicDirectory); };
    // Deletes a file; true when it is gone.
    std::function<bool(const juce::File&)> delete_file = [](const juce::File& f) { return f.deleteFile(); };
    // Last modification time of a file.
    std::function<juce::Time(const juce::File&)> file_time = [](const juce::File& f)
    { return f.getLastModificationTime(); };

    // Asks for a sound file to import; `chosen` runs later with the full path, never on cancel.
    std::function<void(std::function<void(const juce::String&)> chosen)> choose_sound_file;
    // Asks for a file to save to (the effect-preset save dialog); `chosen` runs later with the
    // chosen file, never on cancel.
    std::function<void(const juce::String& title, const juce::File& start, const juce::String& pattern,
                       std::function<void(const juce::File&)> chosen)>
        choose_save_file;
    // A new, not yet started worker for a job the engine sent.
    std::function<std::unique_ptr<ProgressBarThread>()> make_worker;

    // Requests of the preset screen's bar, the preset chooser and the effect-preset buttons, served
    // by the dialogs and menus that own them; empty entries do nothing.
    std::function<void(int kind)> effect_preset_menu; // 0 multi-effect, 1 delay, 2 reverb, 3 effect
    std::function<void()> folder_up, folder_down, preset_up, preset_down, folder_menu;
    std::function<void()> save_preset, open_preset;
    // Runs after a preset file was asked to load from the preset list.
    std::function<void(const juce::String& path)> old_preset_warning;
    // Asks for a preset file to save (`save`) or to open, starting at `start`; `chosen` runs later
    // with the file, never on cancel.
    std::function<void(bool save, const juce::File& start, std::function<void(const juce::File&)> chosen)>
        choose_preset_file;
    // A question with a yes and a no button, shown without waiting; `answered` runs later
    // (true = yes).
    std::function<void(const juce::String& title, const juce::String& message, std::function<void(bool)> answered)>
        confirm = [](const juce::String& title, const juce::String& message, std::function<void(bool)> answered)
    {
        juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                         .withIconType(juce::MessageBoxIconType::QuestionIcon)
                                         .withTitle(title)
                                         .withMessage(message)
                                         .withButton(juce::translate("Replace"))
                                         .withButton(juce::translate("Cancel")),
                                     [answered = std::move(answered)](int button)
                                     {
                                         if (answered) answered(button == 1);
                                     });
    };
};
