#pragma once

#include <cstdint>
#include <vector>

namespace rspl
{

// A sample and its band-limited mip-map levels, one level per octave.
//
// Level L holds the sample low-passed to 1/2^L of its band: for a looped cycle of `len` samples, exactly
// the harmonics h with h * 2^L < len / 2 (FFT truncation of the periodic cycle: no ripple, no transition
// band, and the harmonics a level keeps are bit-for-bit the same sinusoids in every level, so levels can
// be blended without comb effects). Every level is stored at twice the rate its content needs, i.e.
// 2 * len / 2^L samples per loop (level 0 holds 2 * len), so the interpolation kernel can stay short.
// Level sample i of level L sits at source position i * 2^(L-1).
//
// Two kinds of sample:
// - a looped cycle (init_sample with 4 arguments): len is a power of two; the guards around every level
//   hold wrap-around copies, so reading never needs a modulo. This is what the oscillators play.
// - a one-shot sample (init_sample with an impulse): any length; silence before 0 and after len; each
//   level is the previous one low-passed by the given symmetric impulse and decimated by 2, and stored
//   with the impulse's tails. This is what the import worker resamples periods with.
//
// Only init_sample allocates. fill_sample works in the storage init_sample reserved (the FFTs of a
// looped cycle run in place in the level buffers, with a twiddle table made by init_sample), so it may
// run on the audio thread.
class MipMapFlt
{
public:
    static constexpr int MAX_NBR_LEVELS = 32;
    static constexpr long MAX_LOOP_LEN = 1L << 24;

    MipMapFlt() = default;

    // Looped cycle of `len` samples (a power of two, 2 .. MAX_LOOP_LEN). `pre` and `post` are the guard
    // widths, in source samples, that must be readable before 0 and after len - 1; the levels always keep
    // at least the guard the interpolation kernel needs, so any values >= 0 are fine. `nbr_levels` is the
    // number of levels wanted (>= 1); at most log2(len) + 1 are stored (beyond that a level would hold no
    // more than DC). Allocates. Returns false, and leaves the object empty, on invalid arguments.
    bool init_sample(long len, long pre, long post, int nbr_levels);

    // One-shot sample of `len` samples (>= 1), silent outside 0 .. len - 1. `impulse` holds the centre tap
    // and the right half of a symmetric low-pass with its cutoff at a quarter of the input rate (a half-band
    // filter), `impulse_len` values (2 .. 1024): full length 2 * impulse_len - 1. It is normalised to unity
    // DC gain. At most floor(log2(len)) + 1 levels are stored. Allocates.
    bool init_sample(long len, long pre, long post, int nbr_levels, const float* impulse, int impulse_len);

    // Builds all levels from `len` samples (len must equal the length given to init_sample). No allocation,
    // no lock. Returns false if init_sample has not succeeded or len differs.
    bool fill_sample(const float* data, long len);

    // Writes a Kaiser-windowed half-band impulse in the format of init_sample (centre tap first, then the
    // right half; every even offset but the centre is 0), unity DC gain. impulse_len >= 2.
    static void make_halfband_impulse(float* impulse, int impulse_len);

    bool is_ready() const { return _filled; }
    bool is_looped() const { return _looped; }
    long get_sample_len() const { return _len; }
    int get_nbr_levels() const { return _nbr_levels; }

    // For the reader. `use_level_data` points at level sample 0 (source position 0).
    // Looped: indices 0 .. get_level_len - 1 form the loop, and -InterpPack::TAPS_BEFORE ..
    // get_level_len + InterpPack::TAPS_AFTER are readable.
    // One-shot: a kernel centred on any index in get_level_read_min .. get_level_read_max reads inside the
    // stored range; a kernel centred outside it would read only silence.
    const float* use_level_data(int level) const { return _buf.data() + _levels[level].origin; }
    long get_level_len(int level) const { return _levels[level].hi - _levels[level].lo; }
    long get_level_read_min(int level) const { return _levels[level].read_min; }
    long get_level_read_max(int level) const { return _levels[level].read_max; }

private:
    struct Level
    {
        long origin = 0; // index in _buf of level sample 0
        long lo = 0;     // data support [lo, hi), level samples
        long hi = 0;
        long guard_pre = 0; // allocated before lo / after hi
        long guard_post = 0;
        long read_min = 0;
        long read_max = 0;
    };

    void clear();
    void fill_looped(const float* data);
    void fill_one_shot(const float* data);
    float* level_ptr(int level) { return _buf.data() + _levels[level].origin; }

    struct Tap
    {
        long k;   // offset (or half offset, for the upsampling filter)
        double h; // normalised tap
    };

    std::vector<float> _buf;
    std::vector<float> _padded;  // one-shot only: the sample with zeros around it
    std::vector<Tap> _taps_all;  // one-shot only: non-zero taps at offsets k >= 1
    std::vector<Tap> _taps_even; // ... at even offsets 2k (k >= 1), for upsampling
    std::vector<Tap> _taps_odd;  // ... at odd offsets 2k + 1 (k >= 0), for upsampling
    std::vector<float> _twiddle; // looped only: e^(-2 pi i k / len), k < len / 2, interleaved
    Level _levels[MAX_NBR_LEVELS];
    long _len = 0;
    int _nbr_levels = 0;
    long _impulse_half = 0; // M: the impulse spans -M .. M
    double _impulse_centre = 0.0;
    bool _looped = true;
    bool _filled = false;
};

} // namespace rspl
