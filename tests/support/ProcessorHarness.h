#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

class ZendraSynthAudioProcessor;
class Gyrex_FX_ZS2;
struct COMMAND_POST;

namespace zendra_test
{
// A host transport that plays steadily: every position query reports the tempo, the signature
// and the time of the current block; advance() moves it by one block. Fields may be changed
// between blocks to simulate tempo changes, bad host values, jumps or a missing position.
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    double bpm = 120.0;
    int numerator = 4;
    int denominator = 4;
    double sample_rate = 44100.0;
    int64_t sample_position = 0; // of the block about to be processed
    bool report_position = true; // false: getPosition() answers nothing

    juce::Optional<PositionInfo> getPosition() const override;
    void advance(int samples) { sample_position += samples; }
};

// Drives the real processor as a host would: stereo output at 44,100 Hz, a fixed play head,
// blocks with MIDI. The engine starts from its initial sound (not the factory preset a new
// instance loads) and is reachable for state assertions.
class ProcessorHarness
{
public:
    explicit ProcessorHarness(int outputChannels = 2, double sampleRate = 44100.0, int maxBlock = 4096);
    ~ProcessorHarness();
    ProcessorHarness(const ProcessorHarness&) = delete;
    ProcessorHarness& operator=(const ProcessorHarness&) = delete;

    ZendraSynthAudioProcessor& processor() { return *processor_; }
    Gyrex_FX_ZS2& engine();
    FixedPlayHead& play_head() { return play_head_; }
    juce::AudioBuffer<float>& buffer() { return buffer_; }

    // Events for the next block.
    void note_on(int note, int velocity, int offset = 0, int channel = 1);
    void note_off(int note, int offset = 0, int channel = 1);
    void controller(int number, int value, int offset = 0, int channel = 1);
    void pitch_bend_msb(int msb, int offset = 0, int channel = 1);
    void add_raw(const juce::MidiMessage& message, int offset);

    // Processes one block of n samples with the queued events, then advances the play head.
    void run(int n);
    // Several blocks without events.
    void run_blocks(int n, int count);

    // Sets an other control or a knob (value and previous value) and pushes it to the host too,
    // or the next block's synchronisation would put the host's value back.
    void set_control(int control, float value);
    void set_knob(int knob, float value);

    // A minimal playable sound: envelope A send 1 routed to the amplitude at full amount, and the
    // allocation options at their usual values. Everything else keeps the engine's state.
    void make_playable();

    // Posts the engine made since the last pump pass with the given code.
    std::vector<const COMMAND_POST*> engine_posts(int code);

    // Detaches the play head (the host gives none).
    void remove_play_head();

private:
    FixedPlayHead play_head_;
    std::unique_ptr<ZendraSynthAudioProcessor> processor_;
    juce::AudioBuffer<float> buffer_;
    juce::MidiBuffer midi_;
    int output_channels_;
};

// Writes "<sandbox home>/<name>", a preset file of the engine's current sound with one knob and
// the OSC 2 analog-defect level changed and, when `frames` is above 0, that many frames whose
// sample i of frame f is f / 1000.
std::filesystem::path write_preset_variant(Gyrex_FX_ZS2& e, const char* name, int knob, float value, int osc2_defect,
                                           int frames = 0);

// Waits (at most 10 s) until the engine's file thread has answered every job handed to it; the
// answers take effect in the engine's next chunk.
void wait_for_file_thread(Gyrex_FX_ZS2& engine);

// Counts heap allocations and frees made on the calling thread while a scope is alive.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    int64_t count() const;
    int64_t frees() const;

private:
    int64_t start_;
    int64_t start_frees_;
};
} // namespace zendra_test
