#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "tests/support/OwnedEngine.h"

namespace zendra_test
{
// An engine set up as a loaded preset leaves it: envelope A send 1 drives the amplifier and the
// oscillator sections are on. It starts a voice as a note-on does and renders it chunk by chunk
// through Process_OSCs, feeding the knobs into the voice's records first, so a test can measure
// what a listener hears from one voice.
class SoundingEngine
{
public:
    // `oscillators`: which of the OSC 1, OSC 2, OSC 3 panel switches are on.
    explicit SoundingEngine(bool osc1 = true, bool osc2 = true, bool osc3 = true);
    SoundingEngine(const SoundingEngine&) = delete;
    SoundingEngine& operator=(const SoundingEngine&) = delete;

    Gyrex_FX_ZS2& engine() { return *engine_; }
    Voice& voice(int v) { return engine_->voice_engine.voices[v]; }

    // Starts `note` on voice `v`, beginning `offset` samples into the next chunk.
    void Start_Note(int v, int note, long offset = 0);

    // Called after the voice's records are fed and before Process_OSCs, once per chunk, with the
    // chunk's length and its index since Render started: write modulation tables here.
    using Chunk_Hook = std::function<void(Gyrex_FX_ZS2&, int voice, long count, long chunk)>;

    struct Stereo
    {
        std::vector<float> left, right;
    };
    // Renders `samples` samples of voice `v` in chunks of `chunk` (1..128).
    Stereo Render(int v, long samples, long chunk = 128, const Chunk_Hook& hook = {});

    // The amplifier's table: the level a sustained envelope at full send gives (1.0).
    float amplitude = 1.0f;

    // Marks record `r` as modulated per sample in this chunk with every entry `value`, and lists
    // it in `group`'s modulation list (as a modulation send does).
    void Modulate(Internal_Parameter& r, int group, float value, long count);

    // Replaces the engine's OSC 1 frame set by `frames` (each 1,024 samples).
    void Set_Frames(const std::vector<std::vector<float>>& frames);

private:
    void Feed_Chunk(int v, long count);

    OwnedEngine engine_;
};

// Frequency (Hz) of the strongest partial near `expected`, from the phase advance of a windowed
// single-bin transform between two overlapping windows. Exact to far below a cent for a steady
// tone of at least 70,000 samples.
double Measure_Frequency(const std::vector<float>& signal, double rate, double expected, long skip = 4096);

// Magnitude of the component at `frequency` (Hann window over the whole signal after `skip`),
// scaled so that a full-scale sine reads 1.
double Magnitude_At(const std::vector<float>& signal, double rate, double frequency, long skip = 4096);

bool All_Finite(const std::vector<float>& signal);
} // namespace zendra_test
