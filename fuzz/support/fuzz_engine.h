#pragma once

#include <string>

class Gyrex_FX_ZS2;

// The engine a fuzz target feeds, built once per process in the sandbox: on its own (no shell, so
// plain parameter records and an empty data archive), at 44.1 kHz, with its file jobs run on the
// calling thread so that one input always does the same thing.
namespace zendra_fuzz
{
Gyrex_FX_ZS2& fuzz_engine();

// Plays what the engine holds now as a host would after a load: a note on, two blocks of 128
// samples, the note off and one more block. Stops the process when a sample is not finite or
// beyond any level a sound can reach (a loaded file must never make the output blow up). The
// engine's posts are dropped, as a processor without an editor drops them.
void play_and_check(Gyrex_FX_ZS2& engine, int note = 60);

// Drops the records the engine posted.
void drop_posts(Gyrex_FX_ZS2& engine);
} // namespace zendra_fuzz
