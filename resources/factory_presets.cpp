#include "resources/factory_presets.h"

#include "formats/options_table.h"
#include "resources/low_pass_corner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// Each sound is set from what its controls do in the engine:
// - levels, pans, the OSC 2/3 mix and the send amounts are linear (a send's amount is
//   (knob - 0.5) x 2; 0.5 sends nothing);
// - coarse tune spans -36..+36 semitones over the knob, fine tune -0.5..+0.5 semitone;
// - envelope times run as knob^4 x 16 s; decay and release are the time of a 60 dB fall, and the
//   sustain knob s holds the level at 20 log10(s) x 0.693 dB;
// - a low-pass is set by its -3 dB corner at 44,100 Hz, measured on the voice filter itself (the
//   corner depends on the resonance as well as on the cutoff knob);
// - selectors are set on the centre of their step, or on the host's value for the choice where a
//   host choice parameter mirrors them.

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Other-control, knob and destination indices used below, by name.
enum Control : int
{
    kLfoModeA = 5,
    kLfoShapeA = 10,
    kLfoRateA = 15,
    kOsc1On = 24,
    kOsc1Fine = 25,
    kTubeOn = 26,
    kOsc2On = 33,
    kOsc2Fine = 34,
    kOsc2Wave = 35,
    kSyncOn = 36,
    kOsc3On = 37,
    kOsc3Fine = 38,
    kOsc3Wave = 39,
    kFilterOn = 40,
    kEnvModeA = 44,
    kFilterType = 50,
    kDelayOn = 51,
    kMultiFxOn = 52,
    kReverbOn = 53,
    kMonoSwitch = 54,
    kLegatoSwitch = 55,
};
enum Knob : int
{
    kLfoSend = 0,  // + 3 x LFO + slot
    kEnvSend = 15, // + 3 x envelope + slot
    kOsc1Level = 25,
    kOsc1Coarse = 26,
    kOsc1Pan = 27,
    kOsc2Level = 31,
    kOsc2Coarse = 32,
    kOsc2Pan = 33,
    kOsc3Level = 34,
    kOsc3Coarse = 35,
    kOsc3Pan = 36,
    kOsc23Mix = 37,
    kEnvAttack = 38, // + 6 x envelope: attack, hold, decay, sustain, release, velocity
    kSyncType = 56,
    kSyncMix = 57,
    kCutoff = 58,
    kResonance = 59,
    kTubeLevel = 60,
    kDelayLevel = 61,
    kDelayType = 62,
    kDelayTime = 63,
    kDelayFeedback = 64,
    kMultiFxLevel = 65,
    kMultiFxType = 66,
    kMultiFxPos = 67,
    kMultiFxFeedback = 68,
    kReverbLevel = 69,
    kReverbSize = 70,
    kReverbColor = 71,
    kDryWet = 72,
    kPortamento = 73,
    kMasterLevel = 75,
};
// Destination codes.
enum Destination : int32_t
{
    kToOsc1Coarse = 23,
    kToOsc1Frame = 26,
    kToOsc2Level = 35,
    kToOsc2Coarse = 36,
    kToOsc3Level = 40,
    kToOsc3Coarse = 41,
    kToAmp = 73,
    kToSyncMix = 74,
    kToCutoff = 75,
    kToMultiFxPos = 80,
};
enum Waveform : int
{
    kSaw,
    kSine,
    kSquare,
    kTriangle,
    kNoise
};
enum Shape : int
{
    kShapeSaw = 0,
    kShapeTriangle = 2,
    kShapeSine = 3,
    kShapeSquare = 5,
    kShapeNoteSequencer = 17
};
enum Lfo_Mode : int
{
    kSyncBipolar,
    kVoiceBipolar,
    kSyncUnipolar,
    kVoiceUnipolar
};
// Rate steps: 20 a sixteenth, 21 a sixteenth triplet, 22 a dotted sixteenth, 23 an eighth,
// 26 a quarter, 29 half a bar, 32 one bar, 33 two bars.

float centre(int step, int steps)
{
    return (static_cast<float>(step) + 0.5f) / static_cast<float>(steps);
}
// Selectors that a host choice parameter mirrors hold the parameter's own value for the choice
// (choice i of n at i / (n - 1)), which still selects choice i, so the host hands back exactly
// what the preset holds.
float choice(int index, int count)
{
    return static_cast<float>(index) / static_cast<float>(count - 1);
}
// Coarse and fine tune are stepped host parameters (whole semitones over -36..+36, hundredths of
// the fine range over -50..+50); their values are written as the host computes them.
float semitones(int s)
{
    return static_cast<float>(s + 36) / 72.0f;
}
float fine(double s)
{
    return static_cast<float>(std::lround(s * 100.0) + 50) / 100.0f;
}
float seconds(double t)
{
    return static_cast<float>(std::pow(t / 16.0, 0.25));
}
float sustain_db(double db)
{
    return static_cast<float>(std::exp(db / 6.02));
}
float amount(double a)
{
    return static_cast<float>(0.5 + a / 2.0);
}

// Envelope e: attack, decay and release in seconds, sustain in dB (or none: the note dies out),
// velocity share 0..1.
void envelope(Preset_Image& p, int e, double attack, double decay, double sustainDb, double release,
              double velocity = 1.0, double hold = 0.0)
{
    float* k = p.knob + kEnvAttack + 6 * e;
    k[0] = attack > 0.0 ? seconds(attack) : 0.0f;
    k[1] = hold > 0.0 ? seconds(hold) : 0.0f;
    k[2] = seconds(decay);
    k[3] = std::isinf(sustainDb) ? 0.0f : std::min(1.0f, sustain_db(sustainDb));
    k[4] = seconds(release);
    k[5] = static_cast<float>(velocity);
    p.control[kEnvModeA + e] = 0.0f; // velocity-scaled, 16-second time unit
}
constexpr double kDiesOut = -INFINITY;

void envelope_send(Preset_Image& p, int e, int slot, int32_t destination, double a)
{
    p.envelope_send_destination[e][slot] = destination;
    p.knob[kEnvSend + 3 * e + slot] = amount(a);
}

void lfo(Preset_Image& p, int k, int shape, int rate, int mode)
{
    p.control[kLfoShapeA + k] = centre(shape, 18);
    p.control[kLfoRateA + k] = centre(rate, 44);
    p.control[kLfoModeA + k] = centre(mode, 4);
}

// An LFO's amount is its send knob - 0.5 (an envelope's is twice that).
void lfo_send(Preset_Image& p, int k, int slot, int32_t destination, double a)
{
    p.lfo_send_destination[k][slot] = destination;
    p.knob[kLfoSend + 3 * k + slot] = static_cast<float>(0.5 + a);
}

// An LFO on a pitch shifts it by shape x amount x 72 semitones: the amount for `semis` at a
// shape value of 1.
double pitch_amount(double semis)
{
    return semis / 72.0;
}

void osc2(Preset_Image& p, int wave, int coarse, double level, double fineSemis = 0.0)
{
    p.control[kOsc2On] = 1.0f;
    p.control[kOsc2Wave] = choice(wave, 5);
    p.knob[kOsc2Coarse] = semitones(coarse);
    p.knob[kOsc2Level] = static_cast<float>(level);
    p.control[kOsc2Fine] = fine(fineSemis);
}

void osc3(Preset_Image& p, int wave, int coarse, double level, double fineSemis = 0.0)
{
    p.control[kOsc3On] = 1.0f;
    p.control[kOsc3Wave] = choice(wave, 5);
    p.knob[kOsc3Coarse] = semitones(coarse);
    p.knob[kOsc3Level] = static_cast<float>(level);
    p.control[kOsc3Fine] = fine(fineSemis);
}

void osc1(Preset_Image& p, int coarse, double level, double fineSemis = 0.0)
{
    p.control[kOsc1On] = 1.0f;
    p.knob[kOsc1Coarse] = semitones(coarse);
    p.knob[kOsc1Level] = static_cast<float>(level);
    p.control[kOsc1Fine] = fine(fineSemis);
}

void osc1_off(Preset_Image& p)
{
    p.control[kOsc1On] = 0.0f;
}

// The voice filter as a low-pass whose -3 dB corner lies at `hz` (before modulation).
void low_pass(Preset_Image& p, double hz, double resonance)
{
    p.control[kFilterOn] = 1.0f;
    p.control[kFilterType] = 0.0f;
    p.knob[kResonance] = static_cast<float>(resonance);
    p.knob[kCutoff] = cutoff_for_corner(hz, p.knob[kResonance]);
}

void tube(Preset_Image& p, double level)
{
    p.control[kTubeOn] = 1.0f;
    p.knob[kTubeLevel] = static_cast<float>(level);
}

// Multi-effect type 0..23: phasers 0..7, flangers 8..15, choruses 16..23.
void multi_effect(Preset_Image& p, int type, double level, double position, double feedback)
{
    p.control[kMultiFxOn] = 1.0f;
    p.knob[kMultiFxType] = choice(type, 24);
    p.knob[kMultiFxLevel] = static_cast<float>(level);
    p.knob[kMultiFxPos] = static_cast<float>(position);
    p.knob[kMultiFxFeedback] = static_cast<float>(feedback);
}

// A chorus that moves: a sine on LFO B, once a bar, sweeps the multi-effect's delay by +-`depth` of
// its position range around the knob (0.01 is about 0.75 ms at the chorus's 74 ms range).
void chorus_motion(Preset_Image& p, double depth)
{
    lfo(p, 1, kShapeSine, 32, kSyncBipolar);
    lfo_send(p, 1, 0, kToMultiFxPos, depth);
}

// Delay type 0..7 (0 simple, 1 stereo low-pass, 2 ping-pong, 3 ping-pong low-pass); time in bars.
void delay(Preset_Image& p, int type, double bars, double feedback, double level)
{
    p.control[kDelayOn] = 1.0f;
    p.knob[kDelayType] = choice(type, 8);
    p.knob[kDelayTime] = static_cast<float>(bars);
    p.knob[kDelayFeedback] = static_cast<float>(feedback);
    p.knob[kDelayLevel] = static_cast<float>(level);
}

void reverb(Preset_Image& p, double level, double size, double color = 0.5)
{
    p.control[kReverbOn] = 1.0f;
    p.knob[kReverbLevel] = static_cast<float>(level);
    p.knob[kReverbSize] = static_cast<float>(size);
    p.knob[kReverbColor] = static_cast<float>(color);
}

void set_option(Preset_Image& p, int id, float value)
{
    p.options[id].id = id;
    p.options[id].value = value;
}

// The master level knob (linear, 0.5 is unity gain). Each sound sets it so that a held note is
// about as loud as in every other factory sound and a five-note chord peaks below -2 dBFS.
void master_level(Preset_Image& p, double knob)
{
    p.knob[kMasterLevel] = static_cast<float>(knob);
}

// --- frames --------------------------------------------------------------------------------------

// One cycle from harmonic amplitudes (harmonic h at index h - 1), peak 0.95.
std::vector<float> additive(const std::vector<double>& harmonics)
{
    std::vector<double> cycle(kPresetFrameSize, 0.0);
    for (size_t h = 0; h < harmonics.size(); ++h)
        for (int i = 0; i < kPresetFrameSize; ++i)
            cycle[static_cast<size_t>(i)] +=
                harmonics[h] * std::sin(2.0 * kPi * static_cast<double>(h + 1) * i / kPresetFrameSize);
    double peak = 0.0;
    for (double v : cycle)
        peak = std::max(peak, std::abs(v));
    std::vector<float> frame(kPresetFrameSize);
    for (int i = 0; i < kPresetFrameSize; ++i)
        frame[static_cast<size_t>(i)] = static_cast<float>(cycle[static_cast<size_t>(i)] / peak * 0.95);
    return frame;
}

// A shaped cycle: `shape` maps the phase 0..1 to a sample, then the cycle is normalised.
std::vector<float> shaped(const std::function<double(double)>& shape)
{
    std::vector<double> cycle(kPresetFrameSize);
    double peak = 0.0, mean = 0.0;
    for (int i = 0; i < kPresetFrameSize; ++i)
    {
        cycle[static_cast<size_t>(i)] = shape(static_cast<double>(i) / kPresetFrameSize);
        mean += cycle[static_cast<size_t>(i)];
    }
    mean /= kPresetFrameSize;
    for (double& v : cycle)
    {
        v -= mean;
        peak = std::max(peak, std::abs(v));
    }
    std::vector<float> frame(kPresetFrameSize);
    for (int i = 0; i < kPresetFrameSize; ++i)
        frame[static_cast<size_t>(i)] = static_cast<float>(cycle[static_cast<size_t>(i)] / peak * 0.95);
    return frame;
}

void set_frames(Preset_Image& p, const std::vector<std::vector<float>>& frames)
{
    p.frame_count = static_cast<int32_t>(frames.size());
    p.frames.clear();
    for (const std::vector<float>& frame : frames)
        p.frames.insert(p.frames.end(), frame.begin(), frame.end());
}

// --- the sounds ----------------------------------------------------------------------------------

// A round, plucked upright bass: a sine softened by a cubic curve, an octave down, a sine sub an
// octave lower still, and a low-pass that opens for the thump of the pluck.
void cubic_bass(Preset_Image& p)
{
    set_frames(p, {shaped(
                      [](double x)
                      {
                          const double s = std::sin(2.0 * kPi * x);
                          return 1.5 * s - 0.5 * s * s * s + 0.12 * std::sin(4.0 * kPi * x);
                      })});
    osc1(p, -12, 0.6);
    osc3(p, kSine, -24, 0.35);
    low_pass(p, 700.0, 0.15);
    envelope(p, 0, 0.003, 2.5, -10.0, 0.12, 0.6);
    envelope(p, 1, 0.0, 0.35, kDiesOut, 0.1, 0.7);
    envelope_send(p, 1, 0, kToCutoff, 0.35);
    master_level(p, 0.120);
}

// A saw and a slightly detuned square an octave down, driven hard through the tube.
void overdriven_saw_bass(Preset_Image& p)
{
    osc1_off(p);
    osc2(p, kSaw, -12, 0.45);
    osc3(p, kSquare, -12, 0.35, 0.12);
    low_pass(p, 1200.0, 0.3);
    tube(p, 0.7);
    envelope(p, 0, 0.002, 3.0, -4.0, 0.1, 0.5);
    envelope(p, 1, 0.0, 0.5, -20.0, 0.2, 0.5);
    envelope_send(p, 1, 0, kToCutoff, 0.3);
    master_level(p, 0.040);
}

// A tight mono square with a sine sub and a snappy resonant filter, gliding between notes.
void square_sub_bass(Preset_Image& p)
{
    osc1_off(p);
    osc2(p, kSquare, -12, 0.4);
    osc3(p, kSine, -24, 0.45);
    low_pass(p, 500.0, 0.45);
    envelope(p, 0, 0.001, 4.0, -2.0, 0.08, 0.4);
    envelope(p, 1, 0.0, 0.25, kDiesOut, 0.1, 0.6);
    envelope_send(p, 1, 0, kToCutoff, 0.45);
    p.control[kMonoSwitch] = 1.0f;
    p.knob[kPortamento] = 0.15f;
    master_level(p, 0.071);
}

// Two detuned saws under a resonant low-pass that a tempo-synced sine opens and closes every
// eighth of a bar.
void wobble_growl_bass(Preset_Image& p)
{
    osc1_off(p);
    osc2(p, kSaw, -12, 0.4, -0.15);
    osc3(p, kSaw, -12, 0.4, 0.15);
    low_pass(p, 400.0, 0.55);
    tube(p, 0.4);
    lfo(p, 0, kShapeSine, 23, kSyncBipolar);
    lfo_send(p, 0, 0, kToCutoff, 0.35);
    envelope(p, 0, 0.004, 6.0, -1.0, 0.1, 0.3);
    master_level(p, 0.042);
}

// A bright picked string through a crunchy tube, with a touch of room.
void crunch_rhythm_guitar(Preset_Image& p)
{
    std::vector<double> harmonics;
    for (int h = 1; h <= 40; ++h)
        harmonics.push_back(std::abs(std::sin(kPi * h * 0.18)) / h); // pick position notches
    set_frames(p, {additive(harmonics)});
    osc1(p, -12, 0.5);
    osc2(p, kSaw, -12, 0.2, -0.08);
    low_pass(p, 3000.0, 0.1);
    tube(p, 0.85);
    envelope(p, 0, 0.001, 2.5, -14.0, 0.2, 0.7);
    envelope(p, 1, 0.0, 0.3, kDiesOut, 0.1, 0.8);
    envelope_send(p, 1, 0, kToCutoff, 0.25);
    reverb(p, 0.15, 0.3);
    master_level(p, 0.040);
}

// A tine electric piano: a sine carrier whose frequency modulation by a sine decays from a
// bright bark to a mellow tone, over a soft sine body, with a moving chorus and a little
// room.
void tine_electric_piano(Preset_Image& p)
{
    osc1(p, 0, 0.25);
    p.control[kOsc2On] = 0.0f; // the modulator is computed for the coupling, not heard
    p.control[kOsc2Wave] = choice(kSine, 5);
    p.knob[kOsc2Coarse] = semitones(12);
    osc3(p, kSine, 0, 0.5);
    p.control[kSyncOn] = 1.0f;
    p.knob[kSyncType] = choice(0, 9); // OSC 2 modulates the frequency of OSC 3
    p.knob[kSyncMix] = 0.05f;
    envelope(p, 0, 0.002, 3.5, kDiesOut, 0.35, 0.8);
    envelope(p, 1, 0.0, 0.8, kDiesOut, 0.3, 1.0);
    envelope_send(p, 1, 0, kToSyncMix, 0.7);
    multi_effect(p, 16, 0.4, 0.3, 0.3);
    chorus_motion(p, 0.02);
    reverb(p, 0.2, 0.4);
    master_level(p, 0.113);
}

// A fat lead of two saws detuned against each other, with vibrato, glide and ping-pong echoes.
void bright_saw_lead(Preset_Image& p)
{
    osc1_off(p);
    osc2(p, kSaw, 0, 0.4, -0.1);
    osc3(p, kSaw, 0, 0.4, 0.15);
    low_pass(p, 5000.0, 0.2);
    envelope(p, 0, 0.005, 6.0, -1.0, 0.25, 0.5);
    lfo(p, 0, kShapeSine, 21, kVoiceBipolar);
    lfo_send(p, 0, 0, kToOsc2Coarse, pitch_amount(0.15));
    lfo_send(p, 0, 1, kToOsc3Coarse, pitch_amount(0.15));
    p.control[kMonoSwitch] = 1.0f;
    p.control[kLegatoSwitch] = 1.0f;
    p.knob[kPortamento] = 0.2f;
    delay(p, 2, 0.1875, 0.35, 0.25);
    reverb(p, 0.15, 0.5);
    master_level(p, 0.128);
}

// A slow, warm pad: detuned saws and a soft triangle an octave down, a filter that opens with
// the swell and breathes over two bars, a moving chorus and a large room; two voices per note.
void warm_analog_pad(Preset_Image& p)
{
    set_frames(p, {shaped([](double x) { return x < 0.5 ? 4.0 * x - 1.0 : 3.0 - 4.0 * x; })});
    osc1(p, -12, 0.2);
    osc2(p, kSaw, 0, 0.3, -0.1);
    osc3(p, kSaw, 0, 0.3, 0.1);
    low_pass(p, 1500.0, 0.15);
    envelope(p, 0, 0.9, 6.0, -3.0, 2.0, 0.4);
    envelope(p, 1, 1.2, 8.0, -2.0, 2.0, 0.3);
    envelope_send(p, 1, 0, kToCutoff, 0.2);
    lfo(p, 0, kShapeTriangle, 33, kSyncBipolar);
    lfo_send(p, 0, 0, kToCutoff, 0.08);
    multi_effect(p, 17, 0.6, 0.4, 0.3);
    chorus_motion(p, 0.025);
    reverb(p, 0.35, 0.7);
    set_option(p, kOptUnison, 1.0f);
    set_option(p, kOptUnisonPitchLinear, 10.0f);
    master_level(p, 0.350);
}

// An eight-bit square that trills an octave up and down every sixteenth.
void chiptune_square(Preset_Image& p)
{
    osc1_off(p);
    osc2(p, kSquare, 0, 0.35);
    envelope(p, 0, 0.0, 1.2, -8.0, 0.05, 0.3);
    lfo(p, 0, kShapeSquare, 20, kSyncUnipolar);
    lfo_send(p, 0, 0, kToOsc2Coarse, pitch_amount(6.0)); // 0 or 12 semitones
    master_level(p, 0.178);
}

// A laser shot: a square and a saw that dive four octaves in a quarter second, with echoes.
void laser_zap(Preset_Image& p)
{
    osc1_off(p);
    osc2(p, kSquare, 0, 0.35);
    osc3(p, kSaw, 0, 0.3, 0.2);
    envelope(p, 0, 0.0, 1.5, kDiesOut, 0.1, 0.5);
    envelope(p, 1, 0.0, 0.25, kDiesOut, 0.1, 0.0);
    envelope_send(p, 1, 0, kToOsc2Coarse, 0.6);
    envelope_send(p, 1, 1, kToOsc3Coarse, 0.62);
    delay(p, 2, 0.125, 0.5, 0.35);
    reverb(p, 0.2, 0.5);
    master_level(p, 0.213);
}

// An "aah" choir: a cycle weighted like an open vowel, soft saws behind it, vibrato, a slow
// swell, a moving chorus and a large hall; two voices per note.
void choir_aah(Preset_Image& p)
{
    std::vector<double> harmonics;
    for (int h = 1; h <= 24; ++h)
    {
        const double f = 262.0 * h; // weights centred for the middle of the keyboard
        const double f1 = std::exp(-std::pow((f - 730.0) / 160.0, 2.0));
        const double f2 = 0.6 * std::exp(-std::pow((f - 1090.0) / 200.0, 2.0));
        const double f3 = 0.25 * std::exp(-std::pow((f - 2440.0) / 300.0, 2.0));
        harmonics.push_back((0.15 / h + f1 + f2 + f3));
    }
    set_frames(p, {additive(harmonics)});
    osc1(p, 0, 0.5);
    osc2(p, kSaw, 0, 0.12, -0.12);
    osc3(p, kSaw, 0, 0.12, 0.12);
    low_pass(p, 2500.0, 0.0);
    envelope(p, 0, 0.35, 8.0, -2.0, 0.9, 0.4);
    lfo(p, 0, kShapeSine, 22, kVoiceBipolar);
    lfo_send(p, 0, 0, kToOsc1Coarse, pitch_amount(0.12));
    multi_effect(p, 18, 0.7, 0.4, 0.2);
    chorus_motion(p, 0.025);
    reverb(p, 0.4, 0.8);
    set_option(p, kOptUnison, 1.0f);
    set_option(p, kOptUnisonPitchLinear, 12.0f);
    master_level(p, 0.377);
}

// A breathy flute: an almost pure tone with a little air of filtered noise and a gentle vibrato.
void breathy_flute(Preset_Image& p)
{
    set_frames(p, {additive({1.0, 0.12, 0.05, 0.02})});
    osc1(p, 0, 0.55);
    osc3(p, kNoise, 0, 0.05);
    low_pass(p, 2500.0, 0.0);
    envelope(p, 0, 0.08, 8.0, -1.0, 0.18, 0.5);
    lfo(p, 0, kShapeSine, 21, kVoiceBipolar);
    lfo_send(p, 0, 0, kToOsc1Coarse, pitch_amount(0.1));
    reverb(p, 0.25, 0.5);
    master_level(p, 0.093);
}

// A kalimba: a soft sine tine with its bright, quickly fading overtone, ringing out in a room.
void kalimba_pluck(Preset_Image& p)
{
    set_frames(p, {additive({1.0, 0.0, 0.08})});
    osc1(p, 0, 0.55);
    osc3(p, kSine, 29, 0.0); // heard only through envelope C
    envelope(p, 0, 0.001, 1.8, kDiesOut, 0.4, 0.7);
    envelope(p, 2, 0.0, 0.12, kDiesOut, 0.05, 0.0);
    envelope_send(p, 2, 0, kToOsc3Level, 0.25);
    reverb(p, 0.25, 0.45);
    master_level(p, 0.175);
}

// A wavetable of sixteen frames from a sine to a bright, hollow wave, swept by a slow triangle.
void morphing_wavetable(Preset_Image& p)
{
    std::vector<std::vector<float>> frames;
    for (int f = 0; f < 16; ++f)
    {
        const double t = f / 15.0;
        std::vector<double> harmonics;
        for (int h = 1; h <= 32; ++h)
        {
            const double saw = 1.0 / h;
            const double hollow = h % 2 == 1 ? 1.0 / h : 0.2 / h;
            harmonics.push_back(h == 1 ? 1.0
                                       : t * ((1.0 - t) * saw + t * hollow) * (1.0 + 0.5 * std::sin(h * t * 2.0)));
        }
        frames.push_back(additive(harmonics));
    }
    set_frames(p, frames);
    osc1(p, 0, 0.55);
    low_pass(p, 6000.0, 0.1);
    envelope(p, 0, 0.02, 8.0, -2.0, 0.6, 0.5);
    lfo(p, 0, kShapeTriangle, 32, kSyncUnipolar);
    lfo_send(p, 0, 0, kToOsc1Frame, 0.5); // the whole table, forth and back, once per bar
    multi_effect(p, 17, 0.5, 0.4, 0.3);
    reverb(p, 0.3, 0.6);
    master_level(p, 0.144);
}

// Glass bells: a sine carrier modulated by a sine nineteen semitones up, fading slowly into
// ping-pong echoes and a long hall.
void glass_bell_echoes(Preset_Image& p)
{
    osc1_off(p);
    p.control[kOsc2On] = 0.0f;
    p.control[kOsc2Wave] = choice(kSine, 5);
    p.knob[kOsc2Coarse] = semitones(19);
    osc3(p, kSine, 12, 0.45);
    p.control[kSyncOn] = 1.0f;
    p.knob[kSyncType] = choice(0, 9);
    p.knob[kSyncMix] = 0.05f;
    envelope(p, 0, 0.001, 5.0, kDiesOut, 1.5, 0.7);
    envelope(p, 1, 0.0, 1.5, kDiesOut, 1.0, 0.8);
    envelope_send(p, 1, 0, kToSyncMix, 0.8);
    delay(p, 2, 0.1875, 0.45, 0.3);
    reverb(p, 0.4, 0.8, 0.6);
    master_level(p, 0.186);
}

// A plucked square-and-saw line that LFO A's note sequencer plays in sixteenths from the held
// key, with ping-pong echoes.
void pulse_sequence(Preset_Image& p)
{
    osc1_off(p);
    osc2(p, kSquare, 0, 0.3);
    osc3(p, kSaw, 0, 0.25, 0.1);
    low_pass(p, 900.0, 0.35);
    envelope(p, 0, 0.001, 0.5, -20.0, 0.08, 0.6);
    envelope(p, 1, 0.0, 0.2, kDiesOut, 0.1, 0.5);
    envelope_send(p, 1, 0, kToCutoff, 0.4);
    p.control[kLfoShapeA] = centre(kShapeNoteSequencer, 18);
    p.control[kLfoRateA] = centre(32, 44); // a sixteenth per step
    const int8_t notes[16] = {0, 7, 12, 7, 3, 10, 15, -1, 0, 7, 12, 14, 15, 14, 12, 10};
    const int8_t octaves[16] = {0, 0, 0, 0, 0, 0, 0, 0, -1, -1, 0, 0, 0, 0, 0, 0};
    const uint8_t velocities[16] = {120, 80, 100, 80, 110, 80, 100, 0, 120, 80, 100, 80, 110, 90, 100, 80};
    p.seq_pattern_length[0][0] = 16;
    for (int s = 0; s < 16; ++s)
    {
        p.seq_note[0][0][s] = notes[s];
        p.seq_octave[0][0][s] = octaves[s];
        p.seq_flag[0][0][s] = -1;
        p.seq_velocity[0][0][s] = velocities[s];
    }
    delay(p, 2, 0.1875, 0.4, 0.3);
    reverb(p, 0.15, 0.4);
    master_level(p, 0.250);
}
} // namespace

void factory_base_image(Preset_Image& p)
{
    p = Preset_Image();
    static const float knobs[kPresetKnobCount] = {
        0.5f,    0.5f, 0.5f, 0.5f,    0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, // LFO sends
        1.0f,    0.5f, 0.5f, 0.5f,    0.5f, 0.5f, 0.5f, 0.5f, 0.5f,                   // envelope sends
        0.0f,                                                                         // LFO speeder
        0.5008f, 0.5f, 0.5f, 0.0f,    1.0f, 0.1f,                                     // OSC 1
        0.5008f, 0.5f, 0.5f, 0.5008f, 0.5f, 0.5f, 0.5f,                               // OSC 2, 3, mix
        0.0f,    0.0f, 1.0f, 1.0f,    0.0f, 1.0f,                                     // envelope A
        0.0f,    0.0f, 1.0f, 1.0f,    0.0f, 1.0f,                                     // envelope B
        0.0f,    0.0f, 1.0f, 1.0f,    0.0f, 1.0f,                                     // envelope C
        0.0f,    0.0f, 1.0f, 0.0f,                                                    // sync, filter
        0.0f,    0.6f, 0.0f, 0.2f,    0.5f, 1.0f, 0.0f, 0.3f, 1.0f, 0.5f, 0.5f, 0.5f, // effects
        0.5f,    0.0f, 0.5f, 0.5f,                                                    // mix .. master
    };
    std::memcpy(p.knob, knobs, sizeof knobs);
    for (float& c : p.control)
        c = 0.0f;
    for (int k = 0; k < kPresetLfoCount; ++k)
    {
        p.control[kLfoModeA + k] = 0.875f;
        p.control[kLfoShapeA + k] = centre(0, 18);
        p.control[kLfoRateA + k] = centre(32, 44);
    }
    p.control[kOsc1On] = 1.0f;
    p.control[kOsc1Fine] = 0.5f;
    p.control[28] = 0.283333f; // OSC 1 frame effect: none
    p.control[29] = 0.1f;      // frame draw tool
    p.control[kOsc2Fine] = 0.5f;
    p.control[kOsc3Fine] = 0.5f;
    p.control[41] = 1.0f;

    p.envelope_send_destination[0][0] = kToAmp;
    for (int k = 0; k < kPresetLfoCount; ++k)
        for (int s = 0; s < kPresetSequenceCount; ++s)
        {
            p.seq_pattern_length[k][s] = 16;
            for (int i = 0; i < kPresetStepCount; ++i)
            {
                p.seq_note[k][s][i] = -1; // silent
                p.seq_flag[k][s][i] = -1;
                p.seq_velocity[k][s][i] = 127;
            }
        }
    for (int i = 0; i < kPresetLearnCount; ++i)
    {
        p.param_controller[i] = -1;
        p.param_range_high[i] = 1.0f;
    }

    std::vector<Option_type> slots(512);
    clear_option_slots(slots.data());
    define_preset_options(slots.data(), 0);
    fill_preset_option_records(slots.data(), p.options);
    set_option(p, kOptMaximumPolyphony, 16.0f); // every voice, as the engine has 16

    set_frames(p, {additive({1.0})});
}

const std::vector<Factory_Preset>& factory_presets()
{
    static const std::vector<Factory_Preset> presets = {
        {"Bass Acoustic", "Cubic Bass", cubic_bass},
        {"Bass Distorted", "Overdriven Saw Bass", overdriven_saw_bass},
        {"Bass Electro", "Square Sub Bass", square_sub_bass},
        {"Bass FX", "Wobble Growl Bass", wobble_growl_bass},
        {"Electrical Guitars", "Crunch Rhythm Guitar", crunch_rhythm_guitar},
        {"Keys", "Tine Electric Piano", tine_electric_piano},
        {"Leads", "Bright Saw Lead", bright_saw_lead},
        {"Pads", "Warm Analog Pad", warm_analog_pad},
        {"Retro Games", "Chiptune Square", chiptune_square},
        {"Sound Effects", "Laser Zap", laser_zap},
        {"Voices", "Choir Aah", choir_aah},
        {"Winds", "Breathy Flute", breathy_flute},
        {"World", "Kalimba Pluck", kalimba_pluck},
        {"Demo Presets", "Morphing Wavetable", morphing_wavetable},
        {"Demo Presets", "Glass Bell Echoes", glass_bell_echoes},
        {"sequences", "Pulse Sequence", pulse_sequence},
    };
    return presets;
}
