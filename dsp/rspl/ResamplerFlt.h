#pragma once

#include <cstdint>

namespace rspl
{

class InterpPack;
class MipMapFlt;

// Plays a MipMapFlt at a pitch, band-limited.
//
// Units:
// - pitch: signed, 1/65,536 octave (PITCH_PER_OCTAVE). The step is 2^(pitch / 65536) source samples per
//   output sample; 0 plays one source sample per output sample. Clamped to +-MAX_PITCH_OCTAVES octaves.
// - position: source samples. The integer form is what the oscillators use (0 .. len - 1); the fixed-point
//   form has 32 fractional bits (POS_FRAC_BITS). A looped sample takes positions modulo its length.
//
// How it works: every output sample is computed from two band-limited samples at twice the output rate
// (at the output position and half a step after it), read from the mip-map level chosen by the pitch with
// the InterpPack kernel, and a linear-phase half-band decimator brings them back to one. The level is
// floor(pitch in octaves), at least 0, so the level is read at 1..2 of its samples per doubled-rate sample
// and none of its content folds; the decimator keeps 0..0.4535 fs and removes whatever would fold into it.
// Over the top 1/8 octave of every level the next level is blended in, reaching 100 % at the octave:
// from there on the next level also holds every harmonic below 0.4535 fs, so the blend joins two complete,
// alias-free renderings and a glide crosses levels without a step in timbre.
//
// The decimator is linear-phase, so each output sample is centred DECIMATOR_DELAY (23) output samples
// behind the newest pair of samples read from the level: the read head runs that far ahead of what is
// heard. The head always advances by the current step, so the filter only ever sees one continuous,
// band-limited trajectory of the phase, however often the pitch changes; a pitch change is heard 23
// output samples later (0.52 ms at 44.1 kHz). set_playback_pos and clear_buffers refill that look-ahead
// as though the current pitch had been playing, so the very next output sample is the one at the given
// position. The look-ahead lives in a small ring kept between calls: splitting a block into calls of any
// lengths gives bit-identical samples.
//
// Level of a full-scale cycle: smooth cycles (sine, triangle) stay within their range, give or take the
// 0.003 dB passband ripple. A cycle with a jump overshoots it, as any band-limited edge does: a naive
// full-scale saw or square (a jump of 2.0 between two neighbouring samples) peaks at about +-1.28. That
// overshoot is the band-limited waveform itself; a window strong enough to remove it would dull the top
// octave, so it is kept and the -1..1 range is only approximate for such cycles.
//
// No allocation, no lock, no virtual call. The bound InterpPack and MipMapFlt must outlive the binding.
class ResamplerFlt
{
public:
    static constexpr long PITCH_PER_OCTAVE = 65536;
    static constexpr int MAX_PITCH_OCTAVES = 24;
    static constexpr int POS_FRAC_BITS = 32;
    // Pitch fraction of an octave from which the next level is blended in (7/8 octave).
    static constexpr long FADE_BEGIN = PITCH_PER_OCTAVE - PITCH_PER_OCTAVE / 8;
    static constexpr int DECIMATOR_DELAY = 23; // output samples between the read head and the output

    ResamplerFlt();

    // Binding. set_sample also moves to position 0 and refills the look-ahead. After init_sample or
    // fill_sample on the bound MipMapFlt, call set_sample or clear_buffers again before rendering.
    void set_interp(const InterpPack& interp);
    void set_sample(const MipMapFlt& mip_map);

    // Refills the decimator look-ahead from the current position and pitch (nothing else changes).
    void clear_buffers();

    void set_pitch(long pitch);
    long get_pitch() const { return _pitch; }

    // Position of the next output sample. Integer form: source samples; the fixed form has POS_FRAC_BITS
    // fractional bits. Both refill the look-ahead at the current pitch (47 pairs of kernel reads: once per
    // phase reset, after the pitch for that block has been set).
    void set_playback_pos(long pos);
    void set_playback_pos_fixed(int64_t pos);
    // Position of the source that the next output sample is centred on (exact, pitch changes included).
    int64_t get_playback_pos_fixed() const;

    // Renders nbr_spl samples (any count >= 0) into dst and advances the position. Writes silence when no
    // filled mip-map or interpolator is bound.
    void interpolate_block(float* dst, long nbr_spl);

private:
    static constexpr int HB_PAIRS = 24; // must equal InterpPack::HB_NBR_PAIRS (checked in the .cpp)
    static constexpr int RING_LEN = 64; // power of two >= 2 * HB_PAIRS
    static constexpr int RING_MASK = RING_LEN - 1;

    struct LevelRead
    {
        const float* data = nullptr;
        int shift = 0; // level position = (source position >> shift) * 2
        long read_min = 0;
        long read_max = 0;
    };

    bool is_ready() const;
    void update_pitch_state();
    void prime(int64_t centre);
    template <bool LOOP, bool BLEND> void render(float* dst, long nbr_spl);
    template <bool LOOP, bool BLEND> float read(int64_t pos) const;
    template <bool LOOP> float read_level(const LevelRead& lv, int64_t pos) const;
    // The even and odd samples of one pair: exactly read(pos0) and read(pos1), computed together.
    template <bool LOOP, bool BLEND> void read_pair(int64_t pos0, int64_t pos1, float& out0, float& out1) const;
    template <bool LOOP>
    void read_level_pair(const LevelRead& lv, int64_t pos0, int64_t pos1, float& out0, float& out1) const;
    int64_t advance(int64_t pos, int64_t by) const;
    int64_t normalise_pos(int64_t pos) const;

    const InterpPack* _interp = nullptr;
    const MipMapFlt* _mip_map = nullptr;

    long _pitch = 0;
    int64_t _head = 0;     // source position of the next pair to read, 32.32; in [0, loop) when looped
    int64_t _step = 0;     // source samples per output sample, 32.32
    int64_t _step_adv = 0; // added per output sample: _step, or _step modulo the loop
    int64_t _half_adv = 0; // offset of the odd (half-step) sample, modulo the loop when looped
    int64_t _loop_len = 0; // loop length, 32.32 (0 for a one-shot sample)
    LevelRead _lev_a;
    LevelRead _lev_b;
    float _fade = 0.0f; // weight of _lev_b
    bool _blend = false;

    // Last RING_LEN pairs read: even sample (at the pair's position), odd sample (half a step later), and
    // the pair's position. Odd samples are written twice (i and i + RING_LEN) so every filter window over
    // them is contiguous; the decimator needs only one even sample per output.
    // _ring_odd_rev holds the odd samples once more in reverse time order (time t at
    // RING_MASK - t, and again RING_LEN further), so that both halves of the symmetric decimator
    // read forward through memory and the pairs are summed four at a time.
    float _ring_even[RING_LEN];
    alignas(16) float _ring_odd[2 * RING_LEN];
    alignas(16) float _ring_odd_rev[2 * RING_LEN];
    int64_t _ring_pos[RING_LEN];
    int _ring_w = 0; // where the next pair goes
};

} // namespace rspl
