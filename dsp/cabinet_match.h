#pragma once

// The tube cabinet's sound is defined by its section at 44,100 Hz (a Butterworth biquad stepped
// three times per sample, a smooth second-order shelf). At another rate the same response is
// rebuilt as one ordinary biquad whose magnitude matches the 44,100 Hz section's in hertz.
// Plain C++17, no framework dependency, no allocation; cheap enough for a corner change.

struct biquad_coefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0; // numerator
    double a1 = 0.0, a2 = 0.0;           // denominator 1 + a1 z^-1 + a2 z^-2
};

// The five coefficients of one 44,100 Hz cabinet section (see butterworth).
struct cabinet_section_coefficients
{
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, b1 = 0.0, b2 = 0.0;
};

// Magnitude of the 44,100 Hz section's response (three steps per input sample) at hz, mirrored =
// the high-pass form.
double cabinet_section_gain(const cabinet_section_coefficients& c, bool mirrored, double hz);

// Fits a stable, minimum-phase biquad at `rate` whose gain follows the section's from 0 to
// 16 kHz (above 22,050 Hz it holds the section's gain at 22,050 Hz). Returns false, leaving out
// untouched, when no fit stays within `tolerance_db` up to 16 kHz without rising more than 3 dB
// above the section's response beyond it.
bool match_cabinet_section(const cabinet_section_coefficients& c, bool mirrored, double rate, double tolerance_db,
                           biquad_coefficients& out);
