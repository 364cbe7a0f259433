/*
 * Removes phase drift from a frame set by rotating frames circularly. It first measures the shift
 * that best lines up frames a fixed step apart and spreads it over the frames between, then adds
 * the shifts up and rotates the inner frames by the running total. A stop request is honoured
 * while measuring, before any frame has changed.
 */
#include "engine/frames_analysis/sound_to_frames.h"

#include "engine/frames_analysis/progress_report.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct Stabiliser_Row
{
    // Shifts from -span to just under span samples are tried, at resolution positions per sample,
    // between frames that are step apart. Setting 1 makes 2 * 24 * 24 = 1,152 trials per
    // comparison.
    long span;
    long resolution;
    int step;
};
// By setting 0..6 ("DISABLED" .. "LARGER DRIFT"); setting 0 never reaches the table.
constexpr Stabiliser_Row kSettings[7] = {{0, 0, 0},    {24, 24, 2},   {32, 32, 3},  {64, 64, 1},
                                         {128, 16, 1}, {128, 32, 16}, {384, 48, 32}};
constexpr Stabiliser_Row kMaximumDetection = {384, 128, 1};
constexpr int kSize = Sound_To_Frames::kFrameSize;

// Frame read circularly at position t with linear interpolation.
inline float read_circular(const float* frame, double t)
{
    t = std::fmod(t, static_cast<double>(kSize));
    // fmod keeps the sign: -0.25 becomes 1023.75, which mixes a quarter of the last sample with
    // three quarters of the first. The mask below catches a sum that rounds up to 1,024.
    if (t < 0.0) t += kSize;
    long i = static_cast<long>(std::floor(t));
    const float fraction = static_cast<float>(t - static_cast<double>(i));
    i &= kSize - 1;
    return frame[i] * (1.0f - fraction) + frame[(i + 1) & (kSize - 1)] * fraction;
}
} // namespace

void Sound_To_Frames::Stabilize_All_Frames(int row, Progress_Report& window)
{
    if (row < 0 || row > 3 || frames == nullptr) return;
    // Settings come from options that a file may hold out of range.
    const int setting = std::clamp(stabilise_setting[row], 0, 6);
    if (row != 2 && setting == 0) return;
    const Stabiliser_Row& chosen = row == 2 ? kMaximumDetection : kSettings[setting];
    stabilise_span = chosen.span;
    stabilise_resolution = chosen.resolution;
    stabilise_step = chosen.step;
    const int n = frame_count;
    if (n < 1) return;

    window.report_status("Stabilizing Frames Phases...");
    std::vector<double> drift(static_cast<size_t>(n), 0.0);
    const long e = stabilise_span;
    const long f = stabilise_resolution;
    const int step = stabilise_step;

    if (step < n - 1)
    {
        for (int w = 0; w == 0 || w < n - 1 - step; w += step)
        {
            if (window.should_stop()) return;
            const float* a = frames + static_cast<size_t>(w) * kSize;
            const float* b = frames + static_cast<size_t>(w + step) * kSize;
            float best = 10000.0f;
            long best_v = 0;
            for (long v = 0; v < 2 * e * f; ++v)
            {
                const double x = static_cast<double>(v) / static_cast<double>(f) - static_cast<double>(e);
                float distance = 0.0f;
                // One sample in 32 is compared, 32 points per trial, to limit the cost.
                for (int k = 0; k < kSize; k += 32)
                    distance += std::fabs(read_circular(b, k + x) - a[k]);
                if (distance < best)
                {
                    best = distance;
                    best_v = v;
                }
            }
            double x = static_cast<double>(best_v) / static_cast<double>(f) - static_cast<double>(e);
            // Shifts under one sample count as no drift: with setting 1, best_v = 590 gives 0.58
            // and becomes 0, while 600 gives 1.0 and stays.
            if (x > -1.0 && x < 1.0) x = 0.0;
            drift[static_cast<size_t>(w + step)] = x;
            window.report_progress(static_cast<double>(w) / static_cast<double>(n));
        }
    }

    // A drift measured over `step` frames is spread over the frames before it.
    if (step > 1 && n - 1 - step > 0)
        for (int b = 0;; ++b)
        {
            // A drift of 6 measured over 3 frames becomes 2 for each.
            const double share = drift[static_cast<size_t>((b + 1) * step)] / step;
            for (int i = 0; i < step; ++i)
                drift[static_cast<size_t>(b * step + i)] = share;
            if (!((b + 1) * step < n - 1 - step)) break;
        }

    window.report_status("Removing Frames Drift...");
    window.report_progress(0.0);
    if (n <= 2) return;
    double total = 0.0;
    float original[kSize];
    for (int k = 1; k <= n - 2; ++k)
    {
        // A frame also needs the shifts of those before it, so drifts of 2 and 3 rotate by 2 and
        // 5. The first and last frames stay as they are.
        total += drift[static_cast<size_t>(k)];
        float* frame = frames + static_cast<size_t>(k) * kSize;
        std::copy(frame, frame + kSize, original);
        for (int l = 0; l < kSize; ++l)
            frame[l] = read_circular(original, l + total);
        window.report_progress(static_cast<double>(k) / static_cast<double>(n));
    }
}
