/*
 * Takes over an import job and finds the repeating periods in its sound. Create_Frame_From_Sound
 * mixes to mono, sets detected_frequency from the known root or by measurement, and derives an
 * expected period length around which successive periods are searched. The resulting tables feed
 * Extract_Frames; a sound without periods goes to One_Frame_Fallback. The steps share the mono
 * samples and the tables, so they must run in that order. The object owns its raw buffers until
 * the release methods hand them out.
 */
#include "engine/frames_analysis/sound_to_frames.h"

#include "engine/frames_analysis/import_job.h"
#include "engine/frames_analysis/progress_report.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
// Searches start from this value and compare with <, so a candidate that returns it is not chosen
// over a measured one.
constexpr float kInvalid = 10000.0f;
// The FFT needs a power of two. The 80,000 samples at most are followed by zeros, and at 44,100 Hz
// a bin is about 0.34 Hz wide.
constexpr long kSpectrumSize = 131072; // 2^17
constexpr long kAnalysedSamples = 80000;

// In-place iterative radix-2 FFT (forward).
void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    // Puts the elements in bit-reversed order, which the butterfly passes below need; the test i <
    // j swaps a pair once rather than twice.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * 3.14159265358979323846 / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}
} // namespace

Sound_To_Frames::Sound_To_Frames() : period_start(kMaxPeriods, 0.0), period_length(kMaxPeriods, 0.0)
{
    // Equal temperament: note 69 gives 13.75 * 2^5 = 440 Hz.
    for (int n = 0; n < 128; ++n)
        note_frequency[n] = static_cast<float>(13.75 * std::pow(2.0, (n - 9) / 12.0));
}

Sound_To_Frames::~Sound_To_Frames()
{
    delete[] input_samples;
    delete[] frames;
    delete[] frames_work;
}

void Sound_To_Frames::take_job(Import_Job& job)
{
    root_known = job.root_known;
    root_note = std::clamp(job.root_note, 0, 127);
    frame_capacity = job.frame_capacity;
    cycles = job.cycles;
    adaptive = job.adaptive;
    frame_count = job.frame_count;
    for (int r = 0; r < 4; ++r)
        stabilise_setting[r] = std::clamp(job.stabilise_setting[r], 0, 6);
    delete[] input_samples;
    input_samples = job.samples;
    input_length = job.length;
    input_channels = job.channels;
    input_rate = job.rate;
    delete[] frames;
    frames = job.frames;
    // Both buffers now belong to this object; the cleared pointers keep the job's destructor from
    // freeing them as well.
    job.samples = nullptr;
    job.frames = nullptr;
}

float* Sound_To_Frames::release_frames()
{
    // The caller becomes the owner and must free the buffer with delete[]; clearing the member
    // keeps the destructor from freeing it too.
    float* out = frames;
    frames = nullptr;
    return out;
}

float* Sound_To_Frames::release_frames_work()
{
    float* out = frames_work;
    frames_work = nullptr;
    return out;
}

bool Sound_To_Frames::Make_Mono()
{
    if (input_samples == nullptr || (input_channels != 1 && input_channels != 2) || input_length <= 0) return false;
    const long n = input_length;
    mono_samples.assign(static_cast<size_t>(n + kMonoPadding), 0.0f);
    // Two channels arrive as n interleaved pairs (2n floats).
    for (long i = 0; i < n; ++i)
        mono_samples[static_cast<size_t>(i)] =
            input_channels == 1 ? input_samples[i] : (input_samples[2 * i] + input_samples[2 * i + 1]) * 0.5f;
    // The input is freed once mixed, so a second call returns false until another job is taken.
    delete[] input_samples;
    input_samples = nullptr;
    mono_length = n;
    mono_rate = static_cast<double>(input_rate);
    return true;
}

float Sound_To_Frames::Difference(long a, long j) const
{
    const long last = mono_length - 1;
    // Both stretches, a .. a + j - 1 and a + j .. a + 2j - 1, must lie inside the sound. Dividing
    // by j below makes different lengths comparable.
    if (j < 1 || a < 0 || a + 2 * j > last) return kInvalid;
    float sum = 0.0f;
    for (long k = a; k < a + j; ++k)
        sum += std::fabs(s(k) - s(k + j));
    return sum / static_cast<float>(j);
}

int Sound_To_Frames::Nearest_Note(float d) const
{
    // Nearest in Hz, with a tie going to the lower note: 100 Hz lies between notes 43 (98.0) and
    // 44 (103.8) and gives 43. At or below note 1 (about 8.66 Hz), or above note 127, the result
    // is 127, which Detect_Pitch takes as no usable pitch.
    for (int k = 1; k <= 126; ++k)
        if (note_frequency[k] < d && d <= note_frequency[k + 1])
            return d - note_frequency[k] <= note_frequency[k + 1] - d ? k : k + 1;
    return 127;
}

void Sound_To_Frames::Detect_Pitch(Progress_Report& window)
{
    const long n = mono_length;
    const double rate = mono_rate;
    double d = 0.0;
    if (root_known)
        d = note_frequency[root_note];
    else
    {
        window.report_status("Detecting Root Note...");
        window.report_progress(0.0);
        const long u = std::min(n, kAnalysedSamples);
        const long v = u / 8;
        // Fewer than 8 samples have no measurable pitch (d stays 0: no periods follow).
        if (v > 0)
        {
            const long windows = (u - 1) / v + 1;
            std::vector<double> magnitude(kSpectrumSize / 2, 0.0);
            std::vector<std::complex<double>> buffer(static_cast<size_t>(kSpectrumSize));
            for (long z = 0; z < windows && !window.should_stop(); ++z)
            {
                std::fill(buffer.begin(), buffer.end(), std::complex<double>());
                // Each window starts v samples later but runs on to u: for 80,000 samples the
                // first holds 80,000 and the eighth 10,000. Later parts of the sound thus enter
                // more windows.
                for (long i = z * v; i < u; ++i)
                    buffer[static_cast<size_t>(i - z * v)] = std::complex<double>(s(i), 0.0);
                fft(buffer);
                // Bin 0 carries the Nyquist value as its imaginary part in the packed layout.
                magnitude[0] += std::sqrt(buffer[0].real() * buffer[0].real() +
                                          buffer[kSpectrumSize / 2].real() * buffer[kSpectrumSize / 2].real());
                for (long k = 1; k < kSpectrumSize / 2; ++k)
                    magnitude[static_cast<size_t>(k)] += std::abs(buffer[static_cast<size_t>(k)]);
                // Eight windows of v samples and, when u is not a multiple of 8, a short ninth one.
                window.report_progress(std::min(1.0, 0.125 * static_cast<double>(z + 1)));
            }
            for (double& m : magnitude)
                m /= static_cast<double>(windows);
            long f = 0;
            for (long k = 1; k < kSpectrumSize / 2; ++k)
                if (magnitude[static_cast<size_t>(k)] > magnitude[static_cast<size_t>(f)]) f = k;
            const double top = magnitude[static_cast<size_t>(f)];
            long g = 0;
            if (f > 0)
            {
                // Looks for the lowest bin with at least two thirds of the top magnitude, so a
                // strong fundamental is preferred to a louder harmonic. If no lower bin qualifies,
                // g = f - 1 and the climb below reaches f.
                g = f - 1;
                for (long k = 0; k < f; ++k)
                    if (magnitude[static_cast<size_t>(k)] >= top / 1.5)
                    {
                        g = k;
                        break;
                    }
            }
            // The threshold is often met on the flank of a peak, so this climbs to its top.
            long peak = g;
            while (peak + 1 < kSpectrumSize / 2 &&
                   magnitude[static_cast<size_t>(peak + 1)] > magnitude[static_cast<size_t>(peak)])
                ++peak;
            d = static_cast<double>(peak + 1) * rate / static_cast<double>(kSpectrumSize);
            while (d > 2000.0)
                d *= 0.5;
        }
    }
    // Octaves are taken off until the frequency is under 200 Hz: 440 becomes 110, so one period
    // spans four cycles of the sound. A known root is lowered in the same way.
    while (d >= 200.0)
        d *= 0.5;
    detected_frequency = static_cast<float>(d);
    detected_note = Nearest_Note(detected_frequency);

    if (detected_note == 127 && n > 2000)
    {
        // Time-domain fallback: the lag of the smallest mean difference, window by window.
        window.report_progress(0.0);
        // The largest lag, 499, reads up to 998 samples from o; the 1,000 held back leave room for
        // that.
        const long limit = std::min(n, kAnalysedSamples) - 1000;
        long o = 0;
        long previous = 20;
        std::vector<long> lags;
        for (int j = 0; j < 50 && o < limit && !window.should_stop(); ++j)
        {
            float best = kInvalid;
            long lag = previous;
            for (long c = 20; c <= 499; ++c)
            {
                const float distance = Difference(o, c);
                if (distance < best)
                {
                    best = distance;
                    lag = c;
                }
            }
            lags.push_back(lag);
            previous = lag;
            o += lag;
            window.report_progress(static_cast<double>(lags.size()) / 50.0);
        }
        auto mean_of = [&lags]
        {
            double sum = 0.0;
            for (long l : lags)
                sum += static_cast<double>(l);
            return lags.empty() ? 0.0 : sum / static_cast<double>(lags.size());
        };
        double m = mean_of();
        for (bool changed = true; changed;)
        {
            changed = false;
            // A lag far above the mean is taken as more than one period. From 100, 100, 100, 200
            // the mean is 125 and the limit 187.5, so 200 becomes 100; the mean is then 100 and
            // the loop ends.
            for (long& l : lags)
                if (static_cast<double>(l) > 1.5 * m)
                {
                    l /= 2;
                    changed = true;
                }
            m = mean_of();
        }
        d = m > 0.0 ? rate / m : 440.0;
        detected_frequency = static_cast<float>(d);
        detected_note = Nearest_Note(detected_frequency);
    }
}

long Sound_To_Frames::Best_Length(long a, long g) const
{
    // For g = 210 the lengths 180..244 are tried. Near the end of the sound, where two stretches
    // no longer fit, no candidate scores and low is returned.
    const long low = g * 6 / 7;
    const long high = g * 7 / 6;
    long best_j = low;
    float best = kInvalid;
    for (long j = low; j < high; ++j)
    {
        const float distance = Difference(a, j);
        if (distance < best)
        {
            best = distance;
            best_j = j;
        }
    }
    return best_j;
}

void Sound_To_Frames::Find_Periods(Progress_Report& window)
{
    period_count = 0;
    const long n = mono_length;
    const long last = n - 1;
    const double d = detected_frequency;
    if (n < 2 || !(d > 0.0) || !std::isfinite(d)) return;
    // At 44,100 Hz, a pitch of 110 Hz and one cycle give 400.9 samples, so g = 400.
    const double length = mono_rate / d * cycles;
    // A period longer than the sound (or below 5 samples) gives no periods.
    if (!(length >= 5.0) || length > static_cast<double>(n)) return;
    const long g = static_cast<long>(length);

    int count = 0;
    long t = 0;
    if (adaptive)
    {
        while (count <= kMaxPeriods - 1 && !window.should_stop())
        {
            long x = t;
            // An adaptive period starts at a rising zero crossing. Without one, x reaches n - 1, t
            // becomes n - 2 and the test below ends the search.
            while (x <= n - 2 && !(s(x) <= 0.0f && s(x + 1) > 0.0f))
                ++x;
            t = std::min(x, n - 2);
            if (t + g >= last) break;
            const long u = Best_Length(t, g);
            period_start[static_cast<size_t>(count)] = static_cast<double>(t);
            period_length[static_cast<size_t>(count)] = static_cast<double>(u);
            // A period that reaches the last sample is not counted. The next search starts 10
            // samples before the expected end, after 390 for u = 400, to catch a crossing that
            // comes early.
            if (t + u < last) ++count;
            // Always forward, even for periods of 10 samples or fewer, so the search ends.
            t += std::max(1L, u - 10);
            window.report_progress(static_cast<double>(t) / static_cast<double>(last));
            if (t >= last) break;
        }
    }
    else
    {
        while (count < kMaxPeriods && !window.should_stop())
        {
            long next = t;
            if (t + g < last)
            {
                const long u = Best_Length(t, g);
                period_start[static_cast<size_t>(count)] = static_cast<double>(t);
                period_length[static_cast<size_t>(count)] = static_cast<double>(u);
                next = t + u;
                if (next < last) ++count;
            }
            window.report_progress(static_cast<double>(next) / static_cast<double>(last));
            if (t + g >= last || next >= last) break;
            t = next;
        }
        // Refine_Period_Starts loops over period_count, so it has to be set before the call.
        period_count = count;
        if (count > 1) Refine_Period_Starts(window);
    }
    period_count = count;
}

bool Sound_To_Frames::Turning_Point(long i) const
{
    if (i < 1 || i >= mono_length - 1) return false;
    // A product of 0 counts too, so a sample inside a flat stretch is also a turning point.
    return (s(i + 1) - s(i)) * (s(i) - s(i - 1)) <= 0.0f;
}

void Sound_To_Frames::Refine_Period_Starts(Progress_Report& window)
{
    const long last = mono_length - 1;
    auto before = [&](long from)
    {
        for (long i = std::min(from, last); i > 0; --i)
            if (Turning_Point(i)) return i;
        return 0L;
    };
    auto after = [&](long from)
    {
        for (long i = std::max(from, 0L); i < last; ++i)
            if (Turning_Point(i)) return i;
        return last;
    };
    auto score = [&](long from, long c)
    {
        if (c - from < 1 || c + (c - from) > last) return kInvalid;
        float sum = 0.0f;
        for (long k = from; k < c; ++k)
            sum += std::fabs(s(k) - s(c + (k - from)));
        return sum / static_cast<float>(c - from);
    };

    // Pass A: each boundary moves to the turning point whose next stretch repeats the previous one best.
    for (int j = 1; j < period_count && !window.should_stop(); ++j)
    {
        // Starts are handled in order, so this one has already been moved and the score measures
        // from its new place.
        const long from = static_cast<long>(period_start[static_cast<size_t>(j - 1)]);
        const long p = static_cast<long>(period_start[static_cast<size_t>(j)]);
        // Takes three turning points on either side; the steps of 2 keep a search from finding the
        // same one again. With none left, the helpers give 0 or the last sample.
        const long tb1 = before(p);
        const long tb2 = before(tb1 - 2);
        const long tb3 = before(tb2 - 2);
        const long tf1 = after(p);
        const long tf2 = after(tf1 + 2);
        const long tf3 = after(tf2 + 2);
        const long candidates[6] = {tb3 - 1, tb2 - 1, tb1 - 1, tf1 + 1, tf2 + 1, tf3 + 1};
        long chosen = candidates[0];
        float best = score(from, chosen);
        for (int c = 1; c < 6; ++c)
        {
            const float value = score(from, candidates[c]);
            if (value < best)
            {
                best = value;
                chosen = candidates[c];
            }
        }
        period_start[static_cast<size_t>(j)] = static_cast<double>(chosen + 1);
    }

    // Pass B: each following start moves by up to 50 samples to where the period repeats best.
    for (int k = 0; k + 1 < period_count && !window.should_stop(); ++k)
    {
        const long w = static_cast<long>(period_start[static_cast<size_t>(k)]);
        const long q = static_cast<long>(period_start[static_cast<size_t>(k + 1)]);
        float best = kInvalid;
        long shift = 0;
        for (long x = -50; x <= 49; ++x)
        {
            // A start at 810 whose period repeats best at 800 is moved by -10. If no candidate can
            // be scored, shift stays 0. Only starts move: period_length keeps the values from
            // Best_Length, which Extract_Frames averages.
            const float value = score(w, q + x);
            if (value < best)
            {
                best = value;
                shift = x;
            }
        }
        period_start[static_cast<size_t>(k + 1)] += static_cast<double>(shift);
        window.report_progress(static_cast<double>(k) / static_cast<double>(period_count - 1));
    }
}

void Sound_To_Frames::Create_Frame_From_Sound(Progress_Report& window)
{
    if (!Make_Mono()) return;
    Detect_Pitch(window);
    Find_Periods(window);
    // A stop leaves before anything is allocated, so the frames taken from the job stay.
    if (window.should_stop()) return;
    if (period_count == 0)
        One_Frame_Fallback(window);
    else
        Extract_Frames(window);
}
