// Movies: 647 opens a movie file, 644-646 step through the "Movies" folder (random, previous,
// next). The listing and the reading run on the file thread (engine/file_jobs/effect_movie_work.cpp);
// the frames are installed between chunks.
#include "engine/command_codes.h"
#include "engine/commands/command_core.h"
#include "engine/file_jobs/file_jobs.h"

void Command_Core::Command_644_647_Movies(COMMAND_POST* post)
{
    if (post->code != cmd::OpenMovie)
    {
        file_jobs.Request_Movie(post->code, nullptr);
        return;
    }
    if (post->text == nullptr) return;
    // Movie paths are at most 255 bytes within their 256-byte text; a longer one names no file.
    bool fits = false;
    for (int i = 0; i < kPathSize && !fits; ++i)
        fits = post->text[i] == '\0';
    if (fits)
        file_jobs.Request_Movie(cmd::OpenMovie, post->text);
    else
        redraw_oscillator(true);
    release_post_text(post, post->text);
    post->text = nullptr;
}
