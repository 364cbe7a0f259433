#include "engine/COMMAND_POST.h"
#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "engine/lfo_snapshots.h"
#include "engine/option_lists.h"
#include "engine/send_folder_and_preset_list.h"
#include "engine/command_pool.h"
#include "engine/frames_analysis/import_job.h"
#include "formats/Option_type.h"

namespace
{
// Tables always come from the engine's pool; they go back there with their traces.
template <typename Table> void give_back(void* object)
{
    auto* table = static_cast<Table*>(object);
    table->pool->give(table);
}
} // namespace

void free_post_object(int32_t code, void* object)
{
    if (object == nullptr) return;
    switch (code)
    {
    case cmd::KnobBlinkTable:
        give_back<KnobBlinkTable>(object);
        break;
    case cmd::ControlBlinkTable:
        give_back<ControlBlinkTable>(object);
        break;
    case cmd::LightBlinkTable:
        give_back<LightBlinkTable>(object);
        break;
    case cmd::PresetListing:
        delete static_cast<send_folder_and_preset_list*>(object);
        break;
    case cmd::StartWorker:
        delete static_cast<Import_Job*>(object);
        break;
    case cmd::ImportedFrames:
        delete[] static_cast<float*>(object);
        break;
    case cmd::OptionList:
        give_back<OptionList>(object);
        break;
    case cmd::SetOption:
        // The editor's copy of an option record, freed off the audio thread.
        delete static_cast<Option_type*>(object);
        break;
    case cmd::LfoSnapshot:
        give_back<LFO_All_Data>(object);
        break;
    default:
        break;
    }
}

void dispose_post_object(CommandPool* pool, int32_t code, void* object)
{
    if (object == nullptr) return;
    // The MIDI-learn page's upper range text is a text buffer of the record's pool.
    if (code == cmd::MidiLearnScreen)
    {
        if (pool == nullptr || !pool->give_buffer(object)) delete[] static_cast<char*>(object);
        return;
    }
    // Only the preset lists, option copies, the worker's job records and its frames live on the
    // heap; everything else goes back to a pool in place.
    if (code == cmd::PresetListing || code == cmd::SetOption || code == cmd::StartWorker || code == cmd::ImportedFrames)
        if (Post_Object_Mailbox* box = pool != nullptr ? pool->mailbox() : nullptr)
        {
            if (box->hand_over(code, object)) return;
            box->count_overflow();
        }
    free_post_object(code, object);
}

void release_post_object(COMMAND_POST* post)
{
    if (post == nullptr || post->object == nullptr) return;
    switch (post->code)
    {
    case cmd::KnobBlinkTable:
    case cmd::ControlBlinkTable:
    case cmd::LightBlinkTable:
    case cmd::PresetListing:
    case cmd::StartWorker:
    case cmd::ImportedFrames:
    case cmd::OptionList:
    case cmd::MidiLearnScreen:
    case cmd::SetOption:
    case cmd::LfoSnapshot:
        dispose_post_object(post->pool, post->code, post->object);
        post->object = nullptr;
        break;
    default:
        // Codes that carry no object of the engine's making.
        return;
    }
}
