/*
 * Renders the bound sample at a variable pitch by reading pairs of interpolated values half an
 * output step apart into a ring, then filtering the ring down to one value per output. The setters
 * turn pitch and sample geometry into cached steps and level pointers, and prime() fills the ring
 * around a position so that render() can continue from _head and _ring_w. Looped positions must
 * stay in [0, _loop_len), because wrapping is a single conditional subtraction and looped reads
 * have no bounds check. The level pointers refer to the mip-map's own storage, so they must be
 * refreshed after that storage is rebuilt.
 */
#include "dsp/rspl/ResamplerFlt.h"

#include "dsp/rspl/InterpPack.h"
#include "dsp/rspl/MipMapFlt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace rspl
{

static_assert(ResamplerFlt::PITCH_PER_OCTAVE == 65536, "the oscillators compute pitches in 1/65,536 octave");

namespace
{

constexpr int64_t pos_one = int64_t(1) << ResamplerFlt::POS_FRAC_BITS;
// One-shot positions saturate here (far beyond any stored sample, so reads are silent), and user positions
// are clamped to +-pos_user_limit: with steps of at most 2^56 (24 octaves) nothing below can overflow.
constexpr int64_t pos_saturation = int64_t(1) << 60;
constexpr int64_t pos_user_limit = int64_t(1) << 59;

// The symmetric half of the decimator: four partial sums, partial sum q over the taps j = q mod 4
// in increasing j, each step acc[q] + taps[j] * (later[j] + earlier[j]), then (0 + 1) + (2 + 3).
// The vector form performs exactly the scalar form's operations in the same order.
inline float decimate(const float* taps, const float* later, const float* earlier)
{
    constexpr int pairs = InterpPack::HB_NBR_PAIRS;
#if defined(__SSE2__) || defined(_M_X64)
    // The loads are unaligned because both windows start at whatever ring slot the write index
    // gives, which need not be a multiple of 16 bytes.
    __m128 acc = _mm_setzero_ps();
    for (int j = 0; j < pairs; j += 4)
        acc = _mm_add_ps(
            acc, _mm_mul_ps(_mm_loadu_ps(taps + j), _mm_add_ps(_mm_loadu_ps(later + j), _mm_loadu_ps(earlier + j))));
    alignas(16) float a[4];
    _mm_store_ps(a, acc);
    return (a[0] + a[1]) + (a[2] + a[3]);
#else
    float acc[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int j = 0; j < pairs; j += 4)
        for (int q = 0; q < 4; ++q)
            acc[q] += taps[j + q] * (later[j + q] + earlier[j + q]);
    return (acc[0] + acc[1]) + (acc[2] + acc[3]);
#endif
}

} // namespace

ResamplerFlt::ResamplerFlt()
{
    static_assert(HB_PAIRS == InterpPack::HB_NBR_PAIRS, "decimator length mismatch");
    static_assert(HB_PAIRS % 4 == 0, "the decimator loop runs four pairs at a time");
    // One output uses 48 odd samples, 24 on each side of the centre, so a shorter ring would
    // overwrite samples still in use. The power of two lets & RING_MASK wrap negative indices as
    // well.
    static_assert(RING_LEN >= 2 * HB_PAIRS && (RING_LEN & RING_MASK) == 0, "ring too short");
    static_assert(DECIMATOR_DELAY == HB_PAIRS - 1, "the output is centred HB_PAIRS - 1 pairs behind the head");
    std::memset(_ring_even, 0, sizeof(_ring_even));
    std::memset(_ring_odd, 0, sizeof(_ring_odd));
    std::memset(_ring_odd_rev, 0, sizeof(_ring_odd_rev));
    std::memset(_ring_pos, 0, sizeof(_ring_pos));
    // The step must be known before prime() spaces the pairs by it. With nothing bound, prime()
    // stores silence but real positions, so the position query already works.
    update_pitch_state();
    prime(0);
}

bool ResamplerFlt::is_ready() const
{
    return _interp != nullptr && _mip_map != nullptr && _mip_map->is_ready();
}

void ResamplerFlt::set_interp(const InterpPack& interp)
{
    _interp = &interp;
    // The ring holds values made with the previous kernel, or silence, so it is read again around
    // the same position.
    prime(get_playback_pos_fixed());
}

void ResamplerFlt::set_sample(const MipMapFlt& mip_map)
{
    _mip_map = &mip_map;
    update_pitch_state();
    prime(0);
}

void ResamplerFlt::clear_buffers()
{
    // Rebuilds the level pointers and loop length first, since the mip-map may have been
    // initialised again; the old position is then reduced to the possibly shorter loop before it
    // is used.
    update_pitch_state();
    prime(normalise_pos(get_playback_pos_fixed()));
}

void ResamplerFlt::set_pitch(long pitch)
{
    constexpr long limit = long(MAX_PITCH_OCTAVES) * PITCH_PER_OCTAVE;
    _pitch = std::clamp(pitch, -limit, limit);
    // The ring is left alone: pairs already read keep their old spacing and only later ones use
    // the new step.
    update_pitch_state();
}

void ResamplerFlt::set_playback_pos(long pos)
{
    if (_loop_len > 0)
    {
        const long len = long(_loop_len >> POS_FRAC_BITS);
        // Reduced in whole samples, before scaling to 32.32 could overflow. With len = 2048, -1
        // becomes 2047 and 5000 becomes 904.
        pos %= len;
        if (pos < 0) pos += len;
    }
    constexpr long limit = long(pos_user_limit >> POS_FRAC_BITS);
    pos = std::clamp(pos, -limit, limit);
    prime(normalise_pos(int64_t(pos) * pos_one));
}

void ResamplerFlt::set_playback_pos_fixed(int64_t pos)
{
    prime(normalise_pos(pos));
}

int64_t ResamplerFlt::get_playback_pos_fixed() const
{
    // The next render() call writes its pair at _ring_w and centres its output 23 slots earlier,
    // which is this entry. Reading the stored position, not head minus 23 steps, keeps it exact
    // when the step has changed within the ring. With _ring_w = 5 the slot is (5 - 23) & 63 = 46.
    return _ring_pos[(_ring_w - DECIMATOR_DELAY) & RING_MASK];
}

int64_t ResamplerFlt::normalise_pos(int64_t pos) const
{
    if (_loop_len > 0)
    {
        pos %= _loop_len;
        return (pos < 0) ? pos + _loop_len : pos;
    }
    return std::clamp(pos, -pos_user_limit, pos_user_limit);
}

int64_t ResamplerFlt::advance(int64_t pos, int64_t by) const
{
    // Looped: both terms are in [0, loop). One-shot: saturate far past the end.
    if (_loop_len > 0)
    {
        // The sum is below twice the loop, so one subtraction brings it back into range.
        pos += by;
        return (pos >= _loop_len) ? pos - _loop_len : pos;
    }
    return std::min(pos + by, pos_saturation);
}

void ResamplerFlt::update_pitch_state()
{
    // Over the permitted pitch range the step runs from 2^8 (-24 octaves) to 2^56 (+24 octaves) in
    // 32.32.
    _step = std::max<int64_t>(1, std::llround(std::exp2(double(_pitch) / double(PITCH_PER_OCTAVE)) * double(pos_one)));

    const bool have_levels = _mip_map != nullptr && _mip_map->get_nbr_levels() > 0;
    if (have_levels && _mip_map->is_looped())
    {
        _loop_len = int64_t(_mip_map->get_sample_len()) * pos_one; // <= 2^56
        _step_adv = _step % _loop_len;
        // Half a step modulo the loop needs the step modulo twice the loop.
        _half_adv = (_step % (2 * _loop_len)) >> 1;
        _head = normalise_pos(_head);
    }
    else
    {
        _loop_len = 0;
        _step_adv = _step;
        _half_adv = _step >> 1;
    }

    _blend = false;
    _fade = 0.0f;
    _lev_a = LevelRead();
    _lev_b = LevelRead();
    if (!have_levels) return;

    // Level choice: floor(octaves), at least 0; the next level blended in over the top 1/8 octave.
    const MipMapFlt& mm = *_mip_map;
    const int last = mm.get_nbr_levels() - 1;
    int level = 0;
    float fade = 0.0f;
    if (_pitch > 0)
    {
        level = int(_pitch / PITCH_PER_OCTAVE);
        const long frac = _pitch % PITCH_PER_OCTAVE;
        // The last level has no successor, so it is never faded, however high the pitch. Otherwise
        // a pitch of 126976 gives level 1 and frac 61440, hence a fade of (61440 - 57344) / 8192 =
        // 0.5 towards level 2.
        if (level >= last)
            level = last;
        else if (frac >= FADE_BEGIN)
            fade = float(frac - FADE_BEGIN) / float(PITCH_PER_OCTAVE - FADE_BEGIN);
    }
    auto make = [&mm](int l)
    {
        LevelRead lv;
        lv.data = mm.use_level_data(l);
        lv.shift = l;
        lv.read_min = mm.get_level_read_min(l);
        lv.read_max = mm.get_level_read_max(l);
        return lv;
    };
    _lev_a = make(level);
    _blend = fade > 0.0f;
    _lev_b = _blend ? make(level + 1) : _lev_a;
    _fade = fade;
}

template <bool LOOP> inline float ResamplerFlt::read_level(const LevelRead& lv, int64_t pos) const
{
    // Level position = source position * 2 / 2^level (levels are stored at twice their content's rate).
    const int64_t lpos = (pos >> lv.shift) * 2;
    const int64_t idx = lpos >> POS_FRAC_BITS;
    const uint32_t frac = uint32_t(uint64_t(lpos) & 0xFFFFFFFFu);
    // Checked before the data pointer is offset, since a one-shot position can lie far outside the
    // stored level.
    if (!LOOP && (idx < lv.read_min || idx > lv.read_max)) return 0.0f;
    return _interp->interpolate(lv.data + idx, frac);
}

template <bool LOOP, bool BLEND> inline float ResamplerFlt::read(int64_t pos) const
{
    const float a = read_level<LOOP>(_lev_a, pos);
    if (!BLEND) return a;
    const float b = read_level<LOOP>(_lev_b, pos);
    return a + _fade * (b - a);
}

template <bool LOOP>
inline void ResamplerFlt::read_level_pair(const LevelRead& lv, int64_t pos0, int64_t pos1, float& out0,
                                          float& out1) const
{
    const int64_t lpos0 = (pos0 >> lv.shift) * 2;
    const int64_t lpos1 = (pos1 >> lv.shift) * 2;
    const int64_t idx0 = lpos0 >> POS_FRAC_BITS;
    const int64_t idx1 = lpos1 >> POS_FRAC_BITS;
    // If either position is out of range, each is read separately, so that one falling in silence
    // does not mute the other at the edge of the sample.
    if (!LOOP && (idx0 < lv.read_min || idx0 > lv.read_max || idx1 < lv.read_min || idx1 > lv.read_max))
    {
        out0 = read_level<LOOP>(lv, pos0);
        out1 = read_level<LOOP>(lv, pos1);
        return;
    }
    _interp->interpolate_pair(lv.data + idx0, uint32_t(uint64_t(lpos0) & 0xFFFFFFFFu), lv.data + idx1,
                              uint32_t(uint64_t(lpos1) & 0xFFFFFFFFu), out0, out1);
}

template <bool LOOP, bool BLEND>
inline void ResamplerFlt::read_pair(int64_t pos0, int64_t pos1, float& out0, float& out1) const
{
    read_level_pair<LOOP>(_lev_a, pos0, pos1, out0, out1);
    if (!BLEND) return;
    float b0, b1;
    read_level_pair<LOOP>(_lev_b, pos0, pos1, b0, b1);
    out0 = out0 + _fade * (b0 - out0);
    out1 = out1 + _fade * (b1 - out1);
}

void ResamplerFlt::prime(int64_t centre)
{
    // Pairs at centre - 24 steps .. centre + 22 steps; the next render() reads the pair at + 23 steps and
    // outputs the sample centred on `centre`.
    const int64_t back = (_loop_len > 0) ? (int64_t(HB_PAIRS) * _step_adv) % _loop_len : int64_t(HB_PAIRS) * _step;
    int64_t p = centre - back;
    if (_loop_len > 0 && p < 0) p += _loop_len;
    const bool ready = is_ready();
    const bool loop = _loop_len > 0;
    // Writes 47 pairs, one short of the 48 a filter window spans; render() supplies the last one
    // before it filters. Starting from slot 0, the pair at `centre` lands in slot 24 and _ring_w
    // ends at 47, so 47 - 23 finds it again.
    for (int k = 0; k < 2 * HB_PAIRS - 1; ++k)
    {
        float e = 0.0f;
        float o = 0.0f;
        if (ready)
        {
            const int64_t q = advance(p, _half_adv);
            if (loop)
            {
                e = _blend ? read<true, true>(p) : read<true, false>(p);
                o = _blend ? read<true, true>(q) : read<true, false>(q);
            }
            else
            {
                e = _blend ? read<false, true>(p) : read<false, false>(p);
                o = _blend ? read<false, true>(q) : read<false, false>(q);
            }
        }
        _ring_even[_ring_w] = e;
        _ring_odd[_ring_w] = _ring_odd[_ring_w + RING_LEN] = o;
        _ring_odd_rev[RING_MASK - _ring_w] = _ring_odd_rev[RING_MASK - _ring_w + RING_LEN] = o;
        // The position is stored even when nothing can be read, so binding the missing part later
        // resumes from the requested place.
        _ring_pos[_ring_w] = p;
        _ring_w = (_ring_w + 1) & RING_MASK;
        p = advance(p, _step_adv);
    }
    _head = p;
}

template <bool LOOP, bool BLEND> void ResamplerFlt::render(float* dst, long nbr_spl)
{
    const float* hb = _interp->use_halfband_taps();
    // Head and write index live in locals during the loop and are stored back at the end, which is
    // what lets the next call continue seamlessly.
    int64_t head = _head;
    int w = _ring_w;
    for (long i = 0; i < nbr_spl; ++i)
    {
        int64_t half = head + _half_adv;
        if (LOOP)
            half = (half >= _loop_len) ? half - _loop_len : half;
        else
            half = std::min(half, pos_saturation);
        float e, o;
        read_pair<LOOP, BLEND>(head, half, e, o);
        _ring_even[w] = e;
        _ring_odd[w] = _ring_odd[w + RING_LEN] = o;
        _ring_odd_rev[RING_MASK - w] = _ring_odd_rev[RING_MASK - w + RING_LEN] = o;
        _ring_pos[w] = head;
        w = (w + 1) & RING_MASK;

        // Newest pair m = w - 1; the output is centred on c = m - 23. The two odd samples of tap j
        // are odd[c + j] = later[j] and odd[c - 1 - j] = earlier[j]: both run forward in memory.
        const float* later = _ring_odd + ((w - HB_PAIRS) & RING_MASK);
        const float* earlier = _ring_odd_rev + (RING_MASK - ((w - HB_PAIRS - 1) & RING_MASK));
        const float centre = _ring_even[(w - 1 - DECIMATOR_DELAY) & RING_MASK];
        dst[i] = 0.5f * centre + decimate(hb, later, earlier);

        if (LOOP)
        {
            head += _step_adv;
            head = (head >= _loop_len) ? head - _loop_len : head;
        }
        else
            head = std::min(head + _step_adv, pos_saturation);
    }
    _head = head;
    _ring_w = w;
}

void ResamplerFlt::interpolate_block(float* dst, long nbr_spl)
{
    if (dst == nullptr || nbr_spl <= 0) return;
    if (!is_ready())
    {
        // Neither the head nor the ring moves here, so playback does not advance during this
        // silence.
        std::memset(dst, 0, sizeof(float) * size_t(nbr_spl));
        return;
    }
    // Loop and blend state change only in the setters, so choosing the render() variant once per
    // call keeps these tests out of the sample loop.
    if (_loop_len > 0)
    {
        if (_blend)
            render<true, true>(dst, nbr_spl);
        else
            render<true, false>(dst, nbr_spl);
    }
    else
    {
        if (_blend)
            render<false, true>(dst, nbr_spl);
        else
            render<false, false>(dst, nbr_spl);
    }
}

} // namespace rspl
