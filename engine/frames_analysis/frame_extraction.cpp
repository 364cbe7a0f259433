/*
 * Cuts a mono sound into periods and turns them into frames of 1,024 samples. Extract_Frames takes
 * the period starts and lengths found earlier, matches the ends of each cycle and renders it
 * through Resample_Cycle into frames_work; the result is copied to frames, normalised and
 * stabilised. One_Frame_Fallback renders the whole sound as a single cycle instead. Both allocate
 * first, which replaces the frames held so far.
 */
#include "engine/frames_analysis/sound_to_frames.h"

#include "engine/frames_analysis/progress_report.h"

#include "dsp/rspl/InterpPack.h"
#include "dsp/rspl/MipMapFlt.h"
#include "dsp/rspl/ResamplerFlt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr int kImpulseLength = 41;
constexpr int kMipMapLevels = 24;
constexpr long kGuard = 80;
} // namespace

void Sound_To_Frames::Allocate_Frames(int count)
{
    // One spare frame follows the counted ones, and the empty parentheses zero both buffers: a
    // count of 1 gives 2,048 silent floats. Frames not rendered because of a stop therefore stay
    // silent.
    const size_t floats = (static_cast<size_t>(count) + 1) * kFrameSize;
    float* made = new (std::nothrow) float[floats]();
    float* work = new (std::nothrow) float[floats]();
    if (made == nullptr || work == nullptr)
    {
        // The job's own frames stay: nothing new can be made.
        delete[] made;
        delete[] work;
        return;
    }
    delete[] frames;
    delete[] frames_work;
    frames = made;
    frames_work = work;
    frame_capacity = frame_count = count;
}

void Sound_To_Frames::Resample_Cycle(const std::vector<float>& cycle, long L, float* out)
{
    // Three copies in a row, so the kit's filters see a continuous cycle around the middle one.
    std::vector<float> tripled(static_cast<size_t>(3 * L));
    for (long c = 0; c < 3; ++c)
        std::memcpy(tripled.data() + c * L, cycle.data(), static_cast<size_t>(L) * sizeof(float));
    float impulse[kImpulseLength];
    rspl::MipMapFlt::make_halfband_impulse(impulse, kImpulseLength);
    rspl::InterpPack interp;
    rspl::MipMapFlt mipmap;
    if (!mipmap.init_sample(3 * L, kGuard, kGuard, kMipMapLevels, impulse, kImpulseLength) ||
        !mipmap.fill_sample(tripled.data(), 3 * L))
    {
        std::fill(out, out + kFrameSize, 0.0f);
        return;
    }
    rspl::ResamplerFlt resampler;
    resampler.set_interp(interp);
    resampler.set_sample(mipmap);
    // Pitch in 1/65,536 octave: L source samples per 1,024 outputs (a 2,048-sample period is +65,536).
    resampler.set_pitch(std::lround(std::log2(static_cast<double>(L) / kFrameSize) * 65536.0));
    resampler.set_playback_pos(0);
    // Each copy of the cycle yields 1,024 outputs, so the middle 1,024 of the 3,072 have a full
    // neighbour on both sides.
    std::vector<float> rendered(3 * kFrameSize);
    resampler.interpolate_block(rendered.data(), 3 * kFrameSize);
    std::memcpy(out, rendered.data() + kFrameSize, kFrameSize * sizeof(float));
}

void Sound_To_Frames::Extract_Frames(Progress_Report& window)
{
    const int count = std::clamp(period_count, 1, kMaxFrames);
    Allocate_Frames(count);
    if (frames == nullptr || frames_work == nullptr || frame_count != count) return;
    window.report_status("Frame Resampling...");
    window.report_progress(0.0);

    const long n = mono_length;
    double mean = 0.0;
    for (int k = 0; k < period_count; ++k)
        mean += period_length[static_cast<size_t>(k)];
    mean /= static_cast<double>(period_count);

    // The periods fill frames 0 .. count; a period beyond 8,191 frames lands in the spare frame.
    const int periods = std::min(period_count, count + 1);
    std::vector<float> cycle;
    for (int k = 0; k < periods && !window.should_stop(); ++k)
    {
        const long a = std::clamp(static_cast<long>(period_start[static_cast<size_t>(k)]), 0L, n - 1);
        // The mean is the first guess for the length, not the length found for this period. With a
        // mean of 200, a start at 900 in 1,000 samples gets the 100 that remain.
        const double segment =
            static_cast<double>(n) < mean + static_cast<double>(a) ? static_cast<double>(n - a) : mean;
        const long length = static_cast<long>(segment);
        const long e0 = a + length;

        // End search: the end whose slope best continues the start's.
        long w = std::min(static_cast<long>(static_cast<double>(length) * 0.04), 20L);
        if (w <= 4) w = 4;
        const long half = w / 2;
        const float slope0 = s(a + 1) - s(a);
        float v = 0.0f, dv = 0.0f;
        float best = 10000.0f;
        long shift = 0;
        for (long x = -half; x < half; ++x)
        {
            if (e0 + x - 2 >= 0)
            {
                v = s(e0 + x - 1);
                dv = v - s(e0 + x - 2);
            }
            // A candidate counts only if its last sample differs from the start value by less than
            // the start's slope, which needs a rising start. If none counts, shift stays 0. The
            // factor x / half favours ends near the expected one.
            const float score = slope0 > std::fabs(v - s(a))
                                    ? std::fabs(static_cast<float>(x) / static_cast<float>(half) * (dv - slope0))
                                    : 10000.0f;
            if (score < best)
            {
                best = score;
                shift = x;
            }
        }
        // At least 12 samples here, less at most 2 through u below, keep the cycle length L at 10
        // or more.
        const long i = std::max(e0 + shift, a + 12);

        // Sub-sample end; a period whose end cannot be matched is faded towards its middle value.
        const float slope1 = s(i - 1) - s(i - 2);
        bool fade = false;
        float u = 0.0f;
        if (slope1 == 0.0f)
            fade = true;
        else
        {
            // Extends the last slope to where it meets the start value. With s(a) = 0.10, s(i) =
            // 0.12 and a slope of 0.04, u is -0.5; an end 200 samples on then gives exact = 199.5
            // and L = 199.
            u = (s(a) - s(i)) / slope1;
            if (u > 2.0f || u < -2.0f || !std::isfinite(u))
            {
                u = 0.0f;
                fade = true;
            }
        }
        const double exact = static_cast<double>(i - a) + u;
        const long L = std::max(1L, static_cast<long>(std::floor(exact)));
        period_length[static_cast<size_t>(k)] = static_cast<double>(L);

        double o = 0.0;
        if (adaptive && slope1 != 0.0f && slope0 != 0.0f)
        {
            // Moves the start to the zero crossing of the line through its first two samples: s(a)
            // = -0.01 and a slope of 0.04 give 0.25.
            o = -static_cast<double>(s(a)) / slope0;
            if (!std::isfinite(o) || o < -1.0 || o > 1.0) o = 0.0;
        }

        cycle.assign(static_cast<size_t>(L), 0.0f);
        for (long l = 0; l < L; ++l)
        {
            // The L points are spread over the exact length, 199.5 / 199 samples apart in the
            // example, so the fractional end is kept although L is whole.
            const double q = static_cast<double>(a) + o + static_cast<double>(l) * exact / static_cast<double>(L);
            const long r = static_cast<long>(std::floor(q));
            const float t = static_cast<float>(q - static_cast<double>(r));
            cycle[static_cast<size_t>(l)] = s(r) * (1.0f - t) + s(r + 1) * t;
        }

        // Unless the middle value is taken out first, the fade would pull the ends to zero.
        const float mid = (cycle[0] + cycle[static_cast<size_t>(L - 1)]) * 0.5f;
        for (float& x : cycle)
            x -= mid;
        if (fade)
        {
            // The fade grows with the jump between the ends: 0.5 gives 50 samples, cut to L / 5 =
            // 39 for L = 199, and at least 10.
            long f = 2 * static_cast<long>(std::fabs(cycle[static_cast<size_t>(L - 1)] - cycle[0]) * 50.0f);
            f = std::min(f, L / 5);
            if (f < 11) f = 10;
            f = std::min(f, L);
            for (long j = 0; j < f; ++j)
            {
                cycle[static_cast<size_t>(L - f + j)] *=
                    std::sqrt(1.0f - static_cast<float>(j) / static_cast<float>(f));
                cycle[static_cast<size_t>(j)] *= std::sqrt(static_cast<float>(j) / static_cast<float>(f));
            }
        }
        for (float& x : cycle)
            x += mid;

        Resample_Cycle(cycle, L, frames_work + static_cast<size_t>(k) * kFrameSize);
        window.report_progress(static_cast<double>(k) / static_cast<double>(period_count));
    }

    std::memcpy(frames, frames_work, static_cast<size_t>(periods) * kFrameSize * sizeof(float));
    Normalise_Frames();
    Stabilize_All_Frames(3, window);
}

void normalise_frame_range(float* frames, int first, int last, float& min, float& max, float& offset, float& gain)
{
    min = 1000.0f;
    max = -1000.0f;
    for (int f = first; f <= last; ++f)
    {
        const float* frame = frames + static_cast<size_t>(f) * Sound_To_Frames::kFrameSize;
        for (int i = 0; i < Sound_To_Frames::kFrameSize; ++i)
        {
            min = std::min(min, frame[i]);
            max = std::max(max, frame[i]);
        }
        // min and max run on over the frames, so the last pass decides offset and gain for the
        // whole range. Values of -0.2..0.6 give offset 0.2 and gain 2.5, hence -1..1; a constant
        // range gives gain 0 and becomes silent.
        gain = 0.0f;
        if (max - min > 0.0f)
        {
            offset = (min + max) * 0.5f;
            gain = 2.0f / (max - min);
        }
    }
    if (offset == 0.0f && gain == 1.0f) return;
    const size_t end = static_cast<size_t>(last + 1) * Sound_To_Frames::kFrameSize;
    for (size_t i = static_cast<size_t>(first) * Sound_To_Frames::kFrameSize; i < end; ++i)
        frames[i] = (frames[i] - offset) * gain;
}

void Sound_To_Frames::Normalise_Frames()
{
    normalise_frame_range(frames, 0, frame_count - 1, normalise_min, normalise_max, normalise_offset, normalise_gain);
}

void Sound_To_Frames::One_Frame_Fallback(Progress_Report& window)
{
    period_count = 1;
    Allocate_Frames(1);
    if (frames == nullptr || frame_count != 1) return;
    window.report_status("Frame Resampling...");
    window.report_progress(0.0);
    const long L = mono_length;
    std::vector<float> cycle(mono_samples.begin(), mono_samples.begin() + L);
    Resample_Cycle(cycle, L, frames);
}
