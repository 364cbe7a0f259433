#pragma once

// Where the voice filter's low-pass really cuts at 44,100 Hz, measured on the filter itself, so
// that the factory sounds can be set by the corner they are voiced for. The corner depends on the
// resonance as well as on the cutoff knob.

// The -3 dB corner in Hz (relative to the gain at 0 Hz) of the low-pass for a cutoff knob 0..1
// and a resonance 0..1.
double low_pass_corner_hz(float cutoff, float resonance);

// The cutoff knob that puts the low-pass corner at `hz` for `resonance`; a corner beyond the
// knob's range gives 0 or 1.
float cutoff_for_corner(double hz, float resonance);
