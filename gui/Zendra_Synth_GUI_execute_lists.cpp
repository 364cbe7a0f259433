// The executor's cases that carry lists or start work: the preset folders and lists, the option
// list, the MIDI-learn binding and the worker.
#include "gui/Zendra_Synth_GUI.h"

#include <algorithm>
#include <cstring>

#include "engine/command_codes.h"
#include "engine/option_lists.h"
#include "engine/send_folder_and_preset_list.h"
#include "formats/bounded_text.h"
#include "gui/ProgressBarThread.h"
#include "gui/components/INFO_BARRE.h"
#include "gui/components/MIDI_SCREEN.h"
#include "gui/components/OPTION_SCREEN.h"
#include "gui/components/PRESET_CHOOSER.h"
#include "gui/components/PRESET_SCREEN.h"
#include "gui/components/PRESET_SCREEN_Bar.h"
#include "gui/components/PRESET_SCREEN_Draw.h"
#include "gui/post_take.h"

namespace
{
// copy_names takes its target as an array of slots this wide, so the name slots of PRESET_CHOOSER
// and PRESET_SCREEN_Draw must both have this width or the calls below do not compile.
constexpr size_t kNameBytes = PRESET_CHOOSER::kNameBytes;
constexpr size_t kPathBytes = 512;
constexpr size_t kListPathBytes = 1024;

// The length handed over is in UTF-8 bytes, not characters, and the block starts zero-filled, so
// an empty string gives an empty text.
juce::HeapBlock<char> heap_copy(const juce::String& s, size_t bytes)
{
    juce::HeapBlock<char> copy(bytes, true);
    copy_text_bounded(copy.get(), bytes, s.toRawUTF8(), s.getNumBytesAsUTF8());
    return copy;
}

// Copies names into fixed slots, at most `slots` of them; returns how many were copied.
int copy_names(const std::vector<std::string>* names, char (*into)[kNameBytes], int slots)
{
    // A missing list counts as an empty one. Slots past the returned count keep their old text, so
    // callers must store the count and read no further than it.
    if (names == nullptr) return 0;
    // With 10 names and 8 slots, n is 8 and the last two names are dropped; with 3 names, only
    // slots 0 to 2 are written.
    const int n = std::min(static_cast<int>(names->size()), slots);
    for (int i = 0; i < n; ++i)
        copy_text_bounded(into[i], kNameBytes, (*names)[static_cast<size_t>(i)].data(),
                          (*names)[static_cast<size_t>(i)].size());
    return n;
}
} // namespace

void Zendra_Synth_GUI::execute_folder_listing(COMMAND_POST& post)
{
    // The list's copy is made first: it gets the path whatever the chooser finds there.
    juce::HeapBlock<char> list_copy(kListPathBytes, true);
    // Without a text the copy stays zeroed, so the preset list below gets an empty path instead of
    // keeping its former one.
    if (post.text != nullptr)
        copy_text_bounded(list_copy.get(), kListPathBytes, post.text, bounded_text_length(post.text, kPathBytes));
    if (preset_chooser != nullptr)
    {
        PRESET_CHOOSER& chooser = *preset_chooser;
        // List_Preset_Folders takes no arguments, so the path and both indexes are stored on the
        // chooser before the call.
        chooser.base_path = post_take::text(post, kPathBytes);
        chooser.folder_index = post.i1;
        chooser.preset_index = post.i2;
        // The folders keep their whole names, so "Pads 2.0" names the folder it came from.
        chooser.List_Preset_Folders();
    }
    if (preset_screen != nullptr && preset_screen->list != nullptr)
        preset_screen->list->base_path = std::move(list_copy);
}

// One lists object feeds the chooser, the preset list, the title bar and the shown preset name,
// and each of these widgets may be absent. The names are copied into the widgets' own slots, so
// those slots do not point into the object that taken holds.
void Zendra_Synth_GUI::execute_preset_lists(COMMAND_POST& post)
{
    post_take::Taken_Object taken(post);
    const auto* lists = taken.get<send_folder_and_preset_list>();
    if (lists == nullptr) return;
    // This is the full length of the list, not the number of names that fit in a widget. The
    // lookup further down reads the list itself, so with 10 names and 8 slots preset 9 can still
    // be named.
    const int presets = lists->preset_names != nullptr ? static_cast<int>(lists->preset_names->size()) : 0;
    if (preset_chooser != nullptr)
    {
        PRESET_CHOOSER& chooser = *preset_chooser;
        chooser.folder_index = lists->folder_index;
        chooser.preset_index = lists->preset_index;
        chooser.preset_count = copy_names(lists->preset_names, chooser.preset_names, PRESET_CHOOSER::kPresetSlots);
        chooser.folder_count = copy_names(lists->folder_names, chooser.folder_names, PRESET_CHOOSER::kFolderSlots);
        chooser.folders_not_listed = lists->folders_not_listed;
        chooser.presets_not_listed = lists->presets_not_listed;
        // The index is checked against the copied count because only that many slots were filled.
        // An index of -1, or 5 with five folders, leaves the earlier folder name showing.
        if (chooser.folder_count > 0 && chooser.folder_index >= 0 && chooser.folder_index < chooser.folder_count)
        {
            chooser.shown_folder_name = juce::String::fromUTF8(chooser.folder_names[chooser.folder_index]);
            chooser.repaint();
        }
        chooser.repaint();
    }
    if (preset_screen != nullptr && preset_screen->list != nullptr)
    {
        PRESET_SCREEN_Draw& list = *preset_screen->list;
        list.folder_index = lists->folder_index;
        list.selected_index = lists->preset_index;
        // These counts are capped by this widget's own slot numbers, so they may differ from the
        // chooser's.
        list.preset_count = copy_names(lists->preset_names, list.preset_names, PRESET_SCREEN_Draw::kPresetSlots);
        list.folder_count = copy_names(lists->folder_names, list.folder_names, PRESET_SCREEN_Draw::kFolderSlots);
        list.presets_not_listed = lists->presets_not_listed;
        list.repaint();
    }
    if (preset_screen != nullptr && preset_screen->bar != nullptr)
    {
        // The number shown is the object's preset_count, not the count copied into slots: a folder
        // "Pads" with 12 presets reads "Pads (12)" when the brackets have no translation.
        const juce::String title = juce::String::fromUTF8(lists->folder_name.c_str()) + juce::translate(" (") +
                                   juce::String(lists->preset_count) + juce::translate(")");
        preset_screen->bar->title_text = heap_copy(title, kNameBytes);
        preset_screen->bar->repaint();
    }
    const int p = lists->preset_index;
    juce::String name;
    bool named = true;
    // The index chooses the source of the name: -2 is the host, 0 up to presets - 1 is the list,
    // and -1 is the text carried by the record. Anything else, such as -1 without a text or an
    // index past the end, leaves the names on screen as they were.
    if (p == -2)
        name = juce::translate("From Host");
    else if (p >= 0 && p < presets)
        name = juce::String::fromUTF8((*lists->preset_names)[static_cast<size_t>(p)].c_str());
    else if (p == -1 && post.text != nullptr)
        name = juce::String::fromUTF8(post.text, static_cast<int>(bounded_text_length(post.text, kNameBytes)));
    else
        named = false;
    if (!named) return;
    // The name is bounded once, before both uses, so the chooser and the info bar show the same
    // text even when it was cut.
    const juce::HeapBlock<char> bounded = heap_copy(name, kNameBytes);
    if (preset_chooser != nullptr) preset_chooser->shown_preset_name = juce::String::fromUTF8(bounded.get());
    set_info_preset_name(bounded.get());
}

void Zendra_Synth_GUI::execute_options(COMMAND_POST& post)
{
    post_take::Taken_Object taken(post);
    if (const auto* list = taken.get<OptionList>())
    {
        // The loop stops at the smaller of the two counts, and options beyond it keep their
        // present values.
        for (int slot = 0; slot < kListedOptionCount && slot < GUI_Exchange::kOptions; ++slot)
            exchange->option[slot] = list->options[slot];
        exchange->option_line_count = post.i1;
        if (option_screen != nullptr) option_screen->repaint();
    }
    // This runs even when the record held no list, taking the flag from the exchange as it stands.
    // The flag is set before Init_Tool_Tips, which receives no argument.
    tooltips_on = exchange->option[GUI_Exchange::kShowTips].on;
    Init_Tool_Tips();
}

void Zendra_Synth_GUI::execute_midi_learn(COMMAND_POST& post)
{
    const int p = post.i2;
    if (p >= 0 && p < GUI_Exchange::kParams)
    {
        // The record carries the upper end of the range in f1 and the lower end in f2. With p
        // outside the parameter range the exchange is left alone, but the texts below are still
        // handled.
        exchange->param_channel[p] = static_cast<int>(post.d1);
        exchange->param_range_low[p] = post.f2;
        exchange->param_range_high[p] = post.f1;
        exchange->param_controller[p] = post.i3;
    }
    // The upper-end text travels as the object: a text buffer freed like the record's text.
    char* upper = static_cast<char*>(post_take::object(post));
    juce::HeapBlock<char> upper_copy = post_take::copy_text(upper, kNameBytes);
    // The release follows the copy, which reads from this buffer, and precedes the screen check,
    // so the buffer is released even when there is no MIDI screen.
    release_post_text(&post, upper);
    if (midi_screen == nullptr) return;
    midi_screen->shown_learn_state = post.i1;
    midi_screen->repaint();
    midi_screen->selected_param = p;
    midi_screen->repaint();
    midi_screen->range_low_text = post_take::text(post, kNameBytes);
    midi_screen->repaint();
    midi_screen->range_high_text = std::move(upper_copy);
    midi_screen->repaint();
}

void Zendra_Synth_GUI::execute_worker_start(COMMAND_POST& post)
{
    // Once taken from the record, the job belongs to this method: each path below must either hand
    // it to the worker or free it.
    void* job = post_take::object(post);
    // A start is refused while an earlier worker is still held, while thread_mode is anything but
    // its idle value -1, or when there is no factory to make a worker.
    if (import_thread != nullptr || thread_mode != -1 || !services.make_worker)
    {
        post_take::object_free(cmd::StartWorker, job);
        return;
    }
    std::unique_ptr<ProgressBarThread> worker = services.make_worker();
    if (worker == nullptr)
    {
        post_take::object_free(cmd::StartWorker, job);
        return;
    }
    // The job and the mode are set before start, so the worker has both by the time it runs.
    if (job != nullptr) worker->take_job(job);
    worker->mode = post.i1;
    // The worker runs without a modal wait; the timer collects it once it has cleared `started`.
    worker->start(show_worker_window);
    // Ownership moves to a plain pointer here, so whoever clears import_thread must also delete
    // the worker. Until import_thread is null and thread_mode is -1 again, further starts are
    // refused.
    import_thread = worker.release();
    thread_mode = post.i1;
}
