#pragma once

// What the end-to-end and spike benchmarks share: a sandboxed HOME for the engine's data folder,
// a processor driven as a host drives it, and the count of heap allocations per thread.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/bench_home.h"
#include "plugin/PluginProcessor.h"

namespace zendra_bench
{
// A stereo processor at `rate` that renders blocks of `block` samples with the queued MIDI.
struct Bench_Processor
{
    Bench_Processor(double sampleRate, int blockSize) : rate(sampleRate), block(blockSize), buffer(2, blockSize)
    {
        processor.setPlayConfigDetails(0, 2, sampleRate, blockSize);
        processor.prepareToPlay(sampleRate, blockSize);
    }
    ~Bench_Processor() { processor.releaseResources(); }

    void run()
    {
        processor.processBlock(buffer, midi);
        midi.clear();
    }
    void run_seconds(double seconds)
    {
        for (int64_t k = static_cast<int64_t>(seconds * rate / block); k > 0; --k)
            run();
    }

    double rate;
    int block;
    ZendraSynthAudioProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

// Heap allocations made so far on the calling thread (every operator new of the benchmark
// binary is counted).
int64_t allocations_on_this_thread();
} // namespace zendra_bench
