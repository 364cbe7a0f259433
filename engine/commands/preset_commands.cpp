// The engine half of the preset browser: choose a folder, load, save and rescan. The handlers run
// on the audio thread between blocks; what touches a file or a folder goes to the file thread,
// and the answers (path texts and the lists) are posted when its work is applied.
#include "engine/commands/command_core.h"
#include "engine/file_jobs/file_jobs.h"
#include "engine/presets/preset_store.h"

namespace
{
// A path text the editor sent: at most 255 bytes and zero-terminated within its 256-byte buffer.
bool usable_path(const char* text)
{
    if (text == nullptr) return false;
    for (int i = 0; i < kPathSize; ++i)
        if (text[i] == '\0') return i > 0;
    return false;
}

void take_text(COMMAND_POST* post)
{
    release_post_text(post, post->text);
    post->text = nullptr;
}
} // namespace

void Command_Core::Command_628_Preset_Names(COMMAND_POST* post)
{
    // The editor's list may differ from the engine's after files changed on disk: an index the
    // engine does not know leaves the selection as it is.
    if (post->i1 < 0 || post->i1 >= preset_store.preset_folder_count) return;
    preset_store.preset_folder_index = post->i1;
    preset_store.preset_index = -1;
    file_jobs.Request_Browser_Listing(false);
}

void Command_Core::Command_633_Load_Preset(COMMAND_POST* post)
{
    if (!usable_path(post->text)) return;
    preset_store.preset_index = post->i1;
    preset_store.Request_Deferred_Preset_Load(post->text, false);
    take_text(post);
}

// The paths, lists and their posts (542..546) follow when the file thread has the folder.
void Command_Core::Command_635_Rescan_Presets(COMMAND_POST*)
{
    file_jobs.Request_Data_Folder_Rescan();
}

void Command_Core::Command_636_Save_Preset(COMMAND_POST* post)
{
    if (!usable_path(post->text)) return;
    file_jobs.Request_Preset_Save(post->text);
    take_text(post);
}
