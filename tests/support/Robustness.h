#pragma once

// Helpers of the host robustness suites: a fixed-seed fuzz generator, buffers filled with hostile
// values, output measurement and the MIDI a careless host or keyboard sends. Header-only so that
// both the processor suite and the VST3 host suite (which links none of the plug-in's code) use it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace zendra_test
{
// What a listener's meter would say about a rendered stretch: all samples finite, the peak, and
// where the first non-finite sample sat.
struct Output_Check
{
    bool finite = true;
    float peak = 0.0f;
    double energy = 0.0; // sum of squares over every channel
    int64_t first_bad = -1;

    void add(const juce::AudioBuffer<float>& buffer, int n, int64_t position = 0)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const float* s = buffer.getReadPointer(ch);
            for (int i = 0; i < n; ++i)
            {
                if (!std::isfinite(s[i]))
                {
                    if (finite) first_bad = position + i;
                    finite = false;
                    continue;
                }
                peak = std::max(peak, std::fabs(s[i]));
                energy += static_cast<double>(s[i]) * s[i];
            }
        }
    }
};

// The suites' own generator: seeded, so a failure names the seed that reproduces it.
class Fuzz
{
public:
    explicit Fuzz(uint32_t seed) : seed_(seed), rng_(seed) {}

    uint32_t seed() const { return seed_; }
    std::string label() const { return "fuzz seed " + std::to_string(seed_); }

    int integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    float unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    uint8_t byte() { return static_cast<uint8_t>(integer(0, 255)); }

    // A normalised host value: mostly anywhere in 0..1, often exactly an end or the middle.
    float host_value()
    {
        switch (integer(0, 7))
        {
        case 0:
            return 0.0f;
        case 1:
            return 1.0f;
        case 2:
            return 0.5f;
        default:
            return unit();
        }
    }

    // Block sizes as hosts choose them: any length 1..8,192, with short and power-of-two ones
    // over-represented, and now and then the zero-length block some hosts use to flush changes.
    int block_size()
    {
        switch (integer(0, 9))
        {
        case 0:
            return 0;
        case 1:
            return integer(1, 8);
        case 2:
            return 1 << integer(0, 13);
        case 3:
            return integer(120, 136);
        default:
            return integer(1, 8192);
        }
    }

    std::mt19937& engine() { return rng_; }

private:
    uint32_t seed_;
    std::mt19937 rng_;
};

// Fills the first n samples of every channel with what a host may leave there: noise, full-scale
// values, huge values, infinities and NaNs.
inline void fill_hostile(juce::AudioBuffer<float>& buffer, int n, Fuzz& fuzz)
{
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              1.0e30f,
                              -1.0e30f,
                              1.0f,
                              -1.0f,
                              std::numeric_limits<float>::denorm_min()};
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        float* s = buffer.getWritePointer(ch);
        for (int i = 0; i < n; ++i)
            s[i] = fuzz.chance(0.05) ? specials[fuzz.integer(0, 7)] : fuzz.unit() * 2.0f - 1.0f;
    }
}

// Random MIDI for one block of n samples (n > 0): notes on and off (velocity 0 included),
// controllers (sustain, the switch controllers and all-notes-off more often than the rest), pitch
// bend, channel and key pressure, programme changes, on any channel at any offset.
inline void add_random_midi(juce::MidiBuffer& midi, int n, Fuzz& fuzz, int events)
{
    for (int k = 0; k < events; ++k)
    {
        const int channel = fuzz.chance(0.7) ? 1 : fuzz.integer(1, 16);
        const int offset = fuzz.integer(0, std::max(0, n - 1));
        juce::MidiMessage m;
        switch (fuzz.integer(0, 11))
        {
        case 0:
        case 1:
        case 2:
            m = juce::MidiMessage::noteOn(channel, fuzz.integer(0, 127),
                                          static_cast<juce::uint8>(fuzz.integer(0, 127)));
            break;
        case 3:
        case 4:
            m = juce::MidiMessage::noteOff(channel, fuzz.integer(0, 127));
            break;
        case 5:
        {
            const int common[] = {64, 68, 69, 123, 120, 121, 1, 7};
            const int number = fuzz.chance(0.6) ? common[fuzz.integer(0, 7)] : fuzz.integer(0, 127);
            m = juce::MidiMessage::controllerEvent(channel, number, fuzz.integer(0, 127));
            break;
        }
        case 6:
            m = juce::MidiMessage::controllerEvent(channel, fuzz.integer(0, 127), fuzz.integer(0, 127));
            break;
        case 7:
            m = juce::MidiMessage::pitchWheel(channel, fuzz.integer(0, 16383));
            break;
        case 8:
            m = juce::MidiMessage::channelPressureChange(channel, fuzz.integer(0, 127));
            break;
        case 9:
            m = juce::MidiMessage::allNotesOff(channel);
            break;
        case 10:
            m = juce::MidiMessage::aftertouchChange(channel, fuzz.integer(0, 127), fuzz.integer(0, 127));
            break;
        default:
            m = juce::MidiMessage::programChange(channel, fuzz.integer(0, 127));
            break;
        }
        midi.addEvent(m, offset);
    }
}

// Damaged copies of a good state image: empty, random bytes, cut short at several places and
// with bits flipped.
struct Damaged_Image
{
    std::string kind;
    std::vector<uint8_t> bytes;
};

inline std::vector<Damaged_Image> damaged_images(const std::vector<uint8_t>& good, Fuzz& fuzz)
{
    std::vector<Damaged_Image> images;
    images.push_back({"empty", {}});
    for (size_t size : {size_t{1}, size_t{4}, size_t{64}, size_t{4096}, good.size()})
    {
        std::vector<uint8_t> random(size);
        for (uint8_t& b : random)
            b = fuzz.byte();
        images.push_back({"random " + std::to_string(size), random});
    }
    if (good.empty()) return images;
    // Every header-sized prefix, then cuts spread over the whole image.
    for (size_t cut : {size_t{1}, size_t{2}, size_t{4}, size_t{8}, size_t{12}, size_t{16}, size_t{64}, good.size() / 4,
                       good.size() / 2, good.size() - 11, good.size() - 1})
        if (cut < good.size())
            images.push_back({"truncated to " + std::to_string(cut),
                              std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut))});
    for (int k = 0; k < 8; ++k)
    {
        std::vector<uint8_t> flipped = good;
        // Half of them hit the first kilobyte, where versions, counts and sizes live.
        const int flips = fuzz.integer(1, 64);
        for (int f = 0; f < flips; ++f)
        {
            const size_t limit = k % 2 == 0 ? std::min<size_t>(1024, good.size()) : good.size();
            const size_t at = static_cast<size_t>(fuzz.integer(0, static_cast<int>(limit) - 1));
            flipped[at] ^= static_cast<uint8_t>(1u << fuzz.integer(0, 7));
        }
        images.push_back({"bit-flipped #" + std::to_string(k), flipped});
    }
    // Whole words set to extremes at the start: counts and sizes that claim everything.
    for (uint32_t word : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u})
    {
        std::vector<uint8_t> extreme = good;
        for (size_t at = 0; at + 4 <= std::min<size_t>(64, extreme.size()); at += 8)
            std::memcpy(extreme.data() + at, &word, 4);
        images.push_back({"extreme words " + std::to_string(word), extreme});
    }
    return images;
}
} // namespace zendra_test
