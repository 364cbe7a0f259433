#pragma once

class Gyrex_FX_ZS2;

namespace zendra_test
{
// Puts an engine back on the sound it has before any preset is loaded (the default knob and
// control values, the default preset options, one sine frame, envelope A on the amplifier), for
// tests that measure the audio path against those values rather than the factory preset a new
// instance loads.
void restore_initial_sound(Gyrex_FX_ZS2& engine);
} // namespace zendra_test
