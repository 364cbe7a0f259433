// The voice as a listener hears it through the processor at every host rate: the filter's corner
// and resonance peak in Hz, a loud tone at half the rate that must not lock the filter, and glides
// and bends that move chunk by chunk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dsp/FilterInt.h"
#include "engine/Gyrex_FX_ZS2.h"
#include "formats/options_table.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/SoundingEngine.h"

using zendra_test::Magnitude_At;
using zendra_test::ProcessorHarness;

namespace
{
constexpr double kRates[] = {44100.0, 48000.0, 88200.0, 96000.0, 192000.0};

// Knobs and other controls by index.
constexpr int kOsc1Switch = 24, kOsc2Switch = 33, kOsc2Wave = 35, kOsc3Switch = 37, kOsc3Wave = 39;
constexpr int kFilterSwitch = 40, kFilterType = 50, kLegato = 55;
constexpr int kOsc2Level = 31, kOsc2Coarse = 32, kOsc3Level = 34, kOsc3Coarse = 35;
constexpr int kCutoff = 58, kResonance = 59, kPortamento = 73, kPitchBend = 74;

double note_hz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// One held note through the processor: OSC 2 alone plays a sine, the amplitude envelope holds at
// full level, so the output is the filtered oscillator.
class Voice_Rig
{
public:
    explicit Voice_Rig(double rate, int note = 84, float level = 0.01f) : h(2, rate), rate_(rate), note_(note)
    {
        h.make_playable();
        Gyrex_FX_ZS2& e = h.engine();
        e.settings.options[kOptGlobalCoarse].int_value = 0;
        e.settings.options[kOptGlobalFineTune].int_value = 0;
        h.set_control(kOsc1Switch, 0.0f);
        h.set_control(kOsc2Switch, 1.0f);
        h.set_control(kOsc2Wave, 0.3f); // sine
        h.set_control(kOsc3Switch, 0.0f);
        h.set_control(kOsc3Wave, 0.3f);
        h.set_knob(kOsc2Level, level);
        h.set_knob(kOsc2Coarse, 0.5f);
        h.set_knob(kOsc3Coarse, 0.5f);
        for (int k : {38, 39, 40, 42}) // envelope A: attack, hold, decay, release at their shortest
            h.set_knob(k, 0.0f);
        h.set_knob(41, 1.0f); // sustain at full level
        h.set_control(kFilterSwitch, 1.0f);
        for (int c : {26, 51, 52, 53}) // tube, delay, multi-effect and reverb sections off
            h.set_control(c, 0.0f);
        // No modulation but the amplitude envelope.
        std::memset(e.tables.lfo_send_destination, 0, sizeof e.tables.lfo_send_destination);
        std::memset(e.tables.envelope_send_destination, 0, sizeof e.tables.envelope_send_destination);
        e.tables.envelope_send_destination[0][0] = 73;
        e.settings.options[kOptFilterSnapsHarmonics].on = false;
    }

    void start()
    {
        h.note_on(note_, 100);
        render(0.05);
    }

    // Renders `seconds` in 128-sample blocks; returns the left channel.
    std::vector<float> render(double seconds)
    {
        std::vector<float> out;
        const long n = static_cast<long>(seconds * rate_);
        for (long done = 0; done < n; done += 128)
        {
            h.run(128);
            const float* p = h.buffer().getReadPointer(0);
            out.insert(out.end(), p, p + 128);
        }
        return out;
    }

    // Gain (dB) of the voice filter for OSC 2 moved `semitones` from the held note by its coarse
    // knob (whole steps, as the host parameter takes them): filtered level over unfiltered level.
    double gain_db(int semitones)
    {
        const double hz = note_hz(note_ + semitones);
        h.set_knob(kOsc2Coarse, 0.5f + static_cast<float>(semitones) / 72.0f);
        double level[2];
        for (int on = 0; on < 2; ++on)
        {
            h.set_control(kFilterSwitch, static_cast<float>(on));
            render(0.04); // the filter settles
            level[on] = Magnitude_At(render(0.1), rate_, hz, 0);
        }
        return 20.0 * std::log10(level[1] / level[0]);
    }

    void set_filter(float cutoff, float resonance, float type)
    {
        h.set_knob(kCutoff, cutoff);
        h.set_knob(kResonance, resonance);
        h.set_control(kFilterType, type);
    }

    ProcessorHarness h;

private:
    double rate_;
    int note_;
};

// Low-pass -3 dB corner (no resonance) and band-pass peak (resonance 0.9), both in Hz, from the
// gains at whole semitones around them: the corner interpolated linearly in dB between the two
// steps around -3 dB, the peak by a parabola through the loudest step and its neighbours.
struct Response
{
    double corner;
    double peak;
};

Response measure_response(double rate, float cutoff)
{
    Voice_Rig rig(rate);
    rig.start();
    const double natural = 0.5 * (0.22 * 44100.0 * cutoff * cutoff + 0.2); // the loop's frequency
    const int held = 84;
    auto step_of = [&](double hz) { return static_cast<int>(std::lround(12.0 * std::log2(hz / note_hz(held)))); };
    auto hz_of = [&](double step) { return note_hz(held + step); };

    Response r{};
    rig.set_filter(cutoff, 0.0f, 0.0f);
    double previous = 0.0;
    for (int k = step_of(0.6 * natural) - 8; k <= step_of(0.6 * natural) + 8; ++k)
    {
        const double g = rig.gain_db(k);
        if (g < -3.0103)
        {
            r.corner = hz_of(k - 1 + (previous + 3.0103) / (previous - g));
            break;
        }
        previous = g;
    }

    rig.set_filter(cutoff, 0.9f, 0.5f);
    const int centre = step_of(natural);
    std::vector<double> g;
    for (int k = centre - 5; k <= centre + 5; ++k)
        g.push_back(rig.gain_db(k));
    const size_t top = static_cast<size_t>(std::max_element(g.begin() + 1, g.end() - 1) - g.begin());
    const double a = g[top - 1], b = g[top], c = g[top + 1];
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    r.peak = hz_of(centre - 5 + static_cast<double>(top) + offset);
    return r;
}
} // namespace

// The cutoff knob names the same Hz at every rate: corner and peak within 2 % of 44.1 kHz.
TEST(VoiceFilterRates, CornerAndPeakInHzDoNotDependOnTheRate)
{
    for (float cutoff : {0.5f, 0.95f})
    {
        const Response reference = measure_response(44100.0, cutoff);
        std::printf("[ filter ] cutoff %.2f at 44100: corner %8.1f Hz, peak %8.1f Hz\n", cutoff, reference.corner,
                    reference.peak);
        for (double rate : kRates)
        {
            if (rate == 44100.0) continue;
            SCOPED_TRACE("cutoff " + std::to_string(cutoff) + " rate " + std::to_string(rate));
            const Response r = measure_response(rate, cutoff);
            const double cornerError = 100.0 * (r.corner / reference.corner - 1.0);
            const double peakError = 100.0 * (r.peak / reference.peak - 1.0);
            std::printf("[ filter ] cutoff %.2f at %6.0f: corner %+.2f %%, peak %+.2f %%\n", cutoff, rate, cornerError,
                        peakError);
            EXPECT_LT(std::fabs(cornerError), 2.0);
            EXPECT_LT(std::fabs(peakError), 2.0);
        }
    }
}

// Note 127 a ninth up (21.1 kHz) on two full-level sines (+6 dBFS) through the band-pass at cutoff
// 1: the filter stays bounded while the tone plays and falls silent when the tone stops, though the
// note is still held.
TEST(VoiceFilterRates, ALoudToneNearHalfTheRateDoesNotLockTheFilter)
{
    for (double rate : kRates)
        for (float resonance : {0.0f, 0.5f})
        {
            SCOPED_TRACE("rate " + std::to_string(rate) + " resonance " + std::to_string(resonance));
            Voice_Rig rig(rate, 127, 1.0f);
            rig.h.set_control(kOsc3Switch, 1.0f);
            rig.h.set_knob(kOsc3Level, 1.0f);
            rig.h.set_knob(kOsc2Coarse, 0.5f + 9.0f / 72.0f);
            rig.h.set_knob(kOsc3Coarse, 0.5f + 9.0f / 72.0f);
            rig.set_filter(1.0f, resonance, 0.5f);
            rig.start();
            const std::vector<float> loud = rig.render(0.5);
            rig.h.set_knob(kOsc2Level, 0.0f);
            rig.h.set_knob(kOsc3Level, 0.0f);
            const std::vector<float> after = rig.render(0.3);

            float loudPeak = 0.0f, tailPeak = 0.0f;
            for (float s : loud)
                loudPeak = std::max(loudPeak, std::fabs(s));
            for (size_t i = after.size() - static_cast<size_t>(0.1 * rate); i < after.size(); ++i)
                tailPeak = std::max(tailPeak, std::fabs(after[i]));
            ASSERT_TRUE(zendra_test::All_Finite(loud));
            EXPECT_GT(loudPeak, 0.05f) << "the tone reaches the output";
            EXPECT_LT(loudPeak, 4.0f);
            EXPECT_LT(tailPeak, 1e-4f) << "nothing sustains once the input stops";
        }
}

namespace
{
// Frequency of each 128-sample chunk of a steady-ish tone, from the rising zero crossings that
// lie inside the chunk (interpolated linearly): cycles counted over the time they span.
std::vector<double> chunk_frequencies(const std::vector<float>& x, double rate)
{
    std::vector<double> crossings;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            crossings.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
    std::vector<double> out(x.size() / 128, 0.0);
    size_t k = 0;
    for (size_t c = 0; c < out.size(); ++c)
    {
        const double begin = 128.0 * static_cast<double>(c), end = begin + 128.0;
        while (k < crossings.size() && crossings[k] < begin)
            ++k;
        size_t last = k;
        while (last + 1 < crossings.size() && crossings[last + 1] < end)
            ++last;
        if (last > k) out[c] = static_cast<double>(last - k) * rate / (crossings[last] - crossings[k]);
    }
    return out;
}
} // namespace

// A legato glide and a bend (a new host value every block) on OSC 2 or OSC 3 rise
// chunk after chunk, with no chunk repeating the one before (a stale ratio plays two chunks at one
// pitch).
TEST(VoicePitchRamps, GlideAndBendMoveEveryChunk)
{
    struct Case
    {
        const char* name;
        int osc;
        bool bend;
    };
    for (const Case& c : {Case{"OSC 2 glide", 2, false}, Case{"OSC 3 glide", 3, false}, Case{"OSC 2 bend", 2, true},
                          Case{"OSC 3 bend", 3, true}})
    {
        SCOPED_TRACE(c.name);
        const double rate = 44100.0;
        Voice_Rig rig(rate, 84, 0.5f);
        rig.h.set_control(kFilterSwitch, 0.0f);
        // Two octaves up, so that every chunk holds several cycles.
        rig.h.set_knob(kOsc2Coarse, 0.5f + 24.0f / 72.0f);
        rig.h.set_knob(kOsc3Coarse, 0.5f + 24.0f / 72.0f);
        if (c.osc == 3)
        {
            rig.h.set_control(kOsc2Switch, 0.0f);
            rig.h.set_control(kOsc3Switch, 1.0f);
            rig.h.set_knob(kOsc3Level, 0.5f);
        }
        Gyrex_FX_ZS2& e = rig.h.engine();
        e.settings.options[kOptPitchBendUp].int_value = 12;
        rig.h.set_knob(kPortamento, 0.25f); // half a second for the octave at 120 BPM
        std::vector<float> out;
        if (c.bend)
        {
            // The host moves the bend up a little in every block, from the centre to the top.
            rig.start();
            rig.render(0.1);
            for (int i = 0; i <= 64; ++i)
            {
                rig.h.set_knob(kPitchBend, 0.5f + 0.5f * static_cast<float>(i) / 64.0f);
                const std::vector<float> block = rig.render(128.0 / rate);
                out.insert(out.end(), block.begin(), block.end());
            }
            const std::vector<float> held = rig.render(0.05);
            out.insert(out.end(), held.begin(), held.end());
        }
        else
        {
            rig.h.note_on(72, 100);
            rig.render(0.1);
            rig.h.set_control(kLegato, 1.0f);
            rig.h.note_on(84, 100);
            out = rig.render(0.7);
        }
        const std::vector<double> f = chunk_frequencies(out, rate);
        // The ramp's chunks: from the first chunk that moved to the last one that still rose.
        size_t first = 1, last = f.size() - 1;
        while (first < f.size() && !(f[first] > f[first - 1] * 1.0005))
            ++first;
        while (last > first && !(f[last] > f[last - 1] * 1.0005))
            --last;
        ASSERT_GT(last, first + 8) << "the pitch rises over several chunks";
        int flat = 0;
        for (size_t i = first + 1; i < last; ++i)
            if (!(f[i] > f[i - 1] * 1.0002)) ++flat;
        EXPECT_EQ(flat, 0) << "chunks " << first << ".." << last << " of " << f.size();
        for (size_t i = 0; i < f.size(); ++i)
            std::printf("%zu %.3f\n", i, f[i]);
        EXPECT_GT(f[last], 1.8 * f[first - 1]) << "about an octave";
    }
}
