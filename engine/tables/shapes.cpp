/*
 * Fills single-cycle frames with waveforms for the OSC 2, OSC 3 and LFO tables, bends a finished
 * cycle to imitate analog irregularity, and posts the selected LFO shape to the GUI. Fixed shapes
 * are computed once per type and then copied from a cache shared by those tables, while step
 * shapes are recomputed from the current LFO step values at each request. Building the tables
 * therefore needs the step arrays filled beforehand. A later step edit reaches a bank slot when
 * its frame is initialised again, which the GUI refresh does before it copies the slot.
 */
#include "engine/host/host_mirror.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"
#include "engine/command_codes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include "engine/random_source.h"

namespace
{
// Generator type of each LFO shape slot 0..17 ("SAW" .. "NOTE SEQUENCER").
constexpr int kLfoSlotTypes[18] = {3, 4, 2, 0, 1, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 11, -1};
// Generator type of each OSC 2 / OSC 3 waveform: falling saw, sine, square, triangle, noise.
constexpr int kOscWaveformTypes[5] = {4, 0, 5, 2, 6};

// 1 - 2 sqrt(1 - s^2) on -1..1, else -1: a quarter-circle "log" segment.
double log_segment(double s)
{
    // The value is 1 at s = -1 and s = 1 and -1 at s = 0. The range test keeps the square root's
    // argument from going negative when s runs past 1.
    return (s >= -1.0 && s <= 1.0) ? 1.0 - 2.0 * std::sqrt(1.0 - s * s) : -1.0;
}

// The fixed shapes (types 0..10), computed in double precision.
void compute_fixed_shape(float cycles, float* out, int type, RandomSource& random)
{
    const double c = cycles;
    double s;
    switch (type)
    {
    case 0:
        s = 0.0;
        for (int i = 0; i < kFrameSize; ++i, s += c * 6.2831853078 / 1024.0)
            out[i] = static_cast<float>(std::sin(s));
        break;
    case 1:
        std::memset(out, 0, sizeof(float) * kFrameSize);
        break;
    case 2:
        // With one cycle, s runs from -1 toward 3. It reaches the peak 1 at sample 512 and is
        // mirrored from there, so sample 768 has s = 2 and gives 0.
        s = -1.0;
        for (int i = 0; i < kFrameSize; ++i, s += c * 4.0 / 1024.0)
            out[i] = static_cast<float>(s <= 1.0 ? s : 2.0 - s);
        break;
    case 3:
        s = -1.0;
        for (int i = 0; i < kFrameSize; ++i, s += c * 2.0 / 1024.0)
            out[i] = static_cast<float>(s);
        break;
    case 4:
        s = 1.0;
        for (int i = 0; i < kFrameSize; ++i, s -= c * 2.0 / 1024.0)
            out[i] = static_cast<float>(s);
        break;
    case 5:
        for (int i = 0; i < kFrameSize; ++i)
            out[i] = i < kFrameSize / 2 ? -1.0f : 1.0f;
        break;
    case 6:
        // Reseeding changes the generator passed in, which is the voice engine's own. The mask
        // keeps 15 bits, so the samples run from -1 to just under 1.
        random.seed(static_cast<uint32_t>(seed_clock()));
        for (int i = 0; i < kFrameSize; ++i)
            out[i] = static_cast<float>((random.next() & 0x7fff) / 16384.0 - 1.0);
        break;
    case 7:
    case 8:
        // With one cycle, type 7 covers s from 0 to 1 and rises from -1. Type 8 covers -1 to 0 and
        // falls from 1.
        s = type == 7 ? 0.0 : -1.0;
        for (int i = 0; i < kFrameSize; ++i, s += c / 1024.0)
            out[i] = static_cast<float>(log_segment(s));
        break;
    case 9:
        // Writing half a frame ahead moves the low point to the start: s = 0 at i = 512 lands on
        // sample 0 as -1, and the peak from i = 0 lands on sample 512.
        s = -1.0;
        for (int i = 0; i < kFrameSize; ++i, s += c * 2.0 / 1024.0)
            out[(i + 512) % kFrameSize] = static_cast<float>(log_segment(s));
        break;
    case 10:
        s = -1.0;
        for (int i = 0; i < kFrameSize; ++i, s += c * 2.0 / 1024.0)
            out[i] = static_cast<float>((s >= -1.0 && s <= 1.0) ? 2.0 * std::sqrt(1.0 - s * s) - 1.0 : -1.0);
        break;
    default:
        break;
    }
}

// The step shapes (types 11..16), in single precision, from one LFO's 16 steps or 140 fine values.
void compute_step_shape(float* out, int type, const float* steps, const float* fine)
{
    constexpr int kStepLength = 64; // 16 steps of 64 samples
    switch (type)
    {
    case 11:
    {
        constexpr float kSpacing = 7.3142858f; // 1,024 / 140
        for (int k = 0; k < 140; ++k)
        {
            const float v = fine[k];
            const float next = fine[(k + 1) % 140];
            // Starts are truncated to whole samples 7 or 8 apart, so the eighth sample of a
            // segment is often overwritten by the next one. The last segment starts at 1016 and
            // ends exactly on sample 1023, heading for value 0 so that the loop joins.
            const int start = static_cast<int>(static_cast<float>(k) * kSpacing);
            for (int n = 0; n < 8 && start + n < kFrameSize; ++n)
                out[start + n] = v + static_cast<float>(n) * (next - v) / kSpacing;
        }
        break;
    }
    case 12:
        for (int i = 0; i < kFrameSize; ++i)
            out[i] = steps[i / kStepLength];
        break;
    case 13:
        for (int k = 0; k < 16; ++k)
        {
            // Each step climbs by 63/512, about 0.123, before the next begins. A step starting at
            // 0.95 hits the ceiling of 1 after 26 increments and stays there.
            float v = steps[k];
            for (int j = 0; j < kStepLength; ++j)
            {
                out[k * kStepLength + j] = v;
                v += 1.0f / 512.0f;
                if (v > 1.0f) v = 1.0f;
            }
        }
        break;
    case 14:
        for (int k = 0; k < 16; ++k)
        {
            // The line aims at -1 but stops one sample short: a step of 1 ends at 1 - 2 * 63/64 =
            // -0.96875.
            const float v = steps[k];
            for (int j = 0; j < kStepLength; ++j)
                out[k * kStepLength + j] = v + static_cast<float>(j) * (-1.0f - v) / 64.0f;
        }
        break;
    case 15:
        for (int k = 0; k < 16; ++k)
        {
            // The level holds for 33 samples and then falls for 31, filling the 64 exactly. A step
            // of 1 ends at -0.9375.
            const float v = steps[k];
            for (int j = 0; j <= 32; ++j)
                out[k * kStepLength + j] = v;
            for (int j = 1; j <= 31; ++j)
                out[k * kStepLength + 32 + j] = v + static_cast<float>(j) * (-1.0f - v) / 32.0f;
        }
        break;
    case 16:
        for (int k = 0; k < 16; ++k)
        {
            const float v = steps[k];
            const float next = steps[(k + 1) % 16];
            for (int j = 0; j < kStepLength; ++j)
                out[k * kStepLength + j] = v + static_cast<float>(j) * (next - v) / 64.0f;
        }
        break;
    default:
        break;
    }
}

// LFO shape slot selected by a shape control value; values outside 0..1 (or NaN) from a preset
// land on the nearest valid slot instead of indexing outside the bank.
int lfo_slot_of(float control)
{
    if (!(control > 0.0f)) return 0;
    // A control of 0.5 gives slot 9. A control of 1 scales to 18 and is caught by the upper test,
    // which runs before the cast so that huge values are never converted to int.
    const float scaled = control * 18.0f;
    return scaled >= 17.0f ? 17 : static_cast<int>(scaled);
}
} // namespace

// The result -1 covers both a slot outside the table and the note sequencer slot, whose entry is
// itself -1.
int Engine_Tables::lfo_slot_shape_type(int slot)
{
    return (slot >= 0 && slot < kLfoShapeSlotCount) ? kLfoSlotTypes[slot] : -1;
}

int Engine_Tables::osc_waveform_shape_type(int waveform)
{
    return (waveform >= 0 && waveform < kOscWaveformCount) ? kOscWaveformTypes[waveform] : -1;
}

// Unsupported types leave the frame untouched. The cache is keyed by type alone, so once a fixed
// shape is cached it is returned whatever cycles says. The lfo argument matters for step shapes
// only.
void Engine_Tables::Init_Frame_To_Basic_Shape(float cycles, Frame* frame, int type, int lfo)
{
    if (frame == nullptr || type < 0 || type >= kShapeTypeCount) return;
    float* out = *frame;
    if (type >= 11 && type <= 16)
    {
        if (lfo < 0 || lfo >= kLfoCount) return;
        compute_step_shape(out, type, lfo_step[lfo], lfo_fine_step[lfo]);
        return;
    }
    if (type > 10) return; // the note sequencer has no frame
    if (shape_cache_built[type] && shape_cache[type] != nullptr)
    {
        std::memcpy(out, shape_cache[type], sizeof(Frame));
        return;
    }
    compute_fixed_shape(cycles, out, type, voice_engine.random_generator);
    if (shape_cache[type] == nullptr) shape_cache[type] = new float[kFrameSize];
    std::memcpy(shape_cache[type], out, sizeof(Frame));
    shape_cache_built[type] = true;
}

// Pointer and flag are cleared together, so a second call is harmless and a later request
// allocates and computes the shape afresh.
void Engine_Tables::free_shape_cache()
{
    for (int type = 0; type < kShapeTypeCount; ++type)
    {
        delete[] shape_cache[type];
        shape_cache[type] = nullptr;
        shape_cache_built[type] = false;
    }
}

// Noise is generated for the first table that asks for it and copied from the cache afterwards, so
// both oscillators and the LFO banks hold the same noise samples.
void Engine_Tables::build_shape_tables()
{
    for (int w = 0; w < kOscWaveformCount; ++w)
    {
        Init_Frame_To_Basic_Shape(1.0f, &osc2_waveform_table[w], kOscWaveformTypes[w], 0);
        Init_Frame_To_Basic_Shape(1.0f, &osc3_waveform_table[w], kOscWaveformTypes[w], 0);
    }
    for (int lfo = 0; lfo < kLfoCount; ++lfo)
        for (int slot = 0; slot < kLfoShapeSlotCount; ++slot)
            Init_Frame_To_Basic_Shape(1.0f, &lfo_shape_bank[lfo][slot], kLfoSlotTypes[slot], lfo);
    for (int type = 0; type <= 10; ++type)
        shape_cache_built[type] = shape_cache[type] != nullptr;
}

// Amounts up to 1 distort the timing of the cycle, and the part from 1 to 2 also mixes in faster
// copies of it. The seed fixes the distortion, so the same seed and amount give the same result.
// Source and destination may be the same buffer, because the bending reads from a local copy.
void Engine_Tables::Transform_Table_To_Analogic_Table(const float* source, float* destination, float amount, int seed)
{
    if (amount == 0.0f)
    {
        std::memmove(destination, source, sizeof(float) * kFrameSize);
        return;
    }
    float excess = amount > 1.0f ? amount - 1.0f : 0.0f;
    if (excess > 1.0f) excess = 1.0f;
    const float a = amount < 1.0f ? amount : 1.0f;

    // 32-bit signed arithmetic with wrap-around, remainder with the sign of the dividend.
    const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(seed) * 15341u) % 4568;
    // At a = 0 both exponents are 1, which leaves the timing unchanged. Seed 80 gives x = 3056, so
    // at a = 1 e1 is about 1.50 and e2 about 7.89.
    const float e1 = (static_cast<float>(x) / 4568.0f * 1.5f + 0.5f) * a + (1.0f - a);
    const float e2 = (static_cast<float>(x) / 620.0f * 1.5f + 0.5f) * a + (1.0f - a);

    // A remainder taken of a negative seed is negative; fold it so the list index stays in 0..5.
    auto list_index = [](int32_t product) { return static_cast<int>(((product % 6) + 6) % 6); };

    float t[kFrameSize];
    if (excess > 0.0f)
    {
        static constexpr int kMultiples[5] = {4, 8, 16, 32, 24};
        static constexpr int kOddHarmonics[6] = {3, 7, 11, 13, 17, 19};
        const int mi = list_index(x * 186);
        const int m = mi == 0 ? 2 : kMultiples[mi - 1];
        const int o = kOddHarmonics[list_index(x * 15663)];
        // The three weights add up to 1. For x = 3056 and an excess of 1, wm and wo are both 0.28
        // and w0 is 0.44.
        const float wm = static_cast<float>((x * 588) % 100) * 0.01f * excess;
        const float wo = static_cast<float>((x * 8813) % 100) * 0.01f * excess;
        const float w0 = 1.0f - wm - wo;
        for (int i = 0; i < kFrameSize; ++i)
            t[i] = w0 * source[i] + wm * source[(i * m) % kFrameSize] + wo * source[(i * o) % kFrameSize];
    }
    else
    {
        std::memcpy(t, source, sizeof(t));
    }

    for (int i = 0; i < kFrameSize; ++i)
    {
        const float u = static_cast<float>(i) / 1024.0f;
        // The read position blends two power curves, the first dominating early in the cycle and
        // the second late. With exponents 1.50 and 7.89, output sample 512 is read near source
        // sample 183.
        float p = 1024.0f * ((1.0f - u) * powf(u, e1) + u * powf(u, e2));
        // Exponents from an unusual seed could make p leave the cycle; keep the read inside it.
        if (!(p >= 0.0f)) p = 0.0f;
        if (!(p < 1024.0f)) p = std::nextafter(1024.0f, 0.0f);
        const float f = std::floor(p);
        int c = static_cast<int>(std::ceil(p));
        // Past sample 1023 the upper neighbour is sample 0, so interpolation runs across the loop
        // point.
        if (c > kFrameSize - 1) c = 0;
        const float r = p - f;
        destination[i] = (1.0f - r) * t[static_cast<int>(f)] + r * t[c];
    }
}

void Engine_Tables::send_new_lfo_frame_to_gui(int lfo)
{
    if (lfo < 0 || lfo >= kLfoCount) return;
    const int slot = lfo_slot_of(host_mirror.control_value[10 + lfo]);
    // Step slots are redrawn because their values may have changed since the bank was built.
    if (slot >= 11 && slot <= 16) Init_Frame_To_Basic_Shape(1.0f, &lfo_shape_bank[lfo][slot], kLfoSlotTypes[slot], lfo);
    float* copy = poster.new_post_data(kFrameSize);
    if (copy == nullptr) return; // no buffer free: the drop is counted, the next refresh sends it
    std::memcpy(copy, lfo_shape_bank[lfo][slot], sizeof(Frame));
    // The message carries a copy, so redrawing the bank slot later cannot alter it. The flag is 0
    // for slot 17, which has no drawn shape.
    poster.POST(true, cmd::LfoShape, lfo, 0.0, 0.0, 0.0, 0.0f, 0.0f, 0.0f, slot < 17 ? 1 : 0, 0, 0, nullptr, nullptr,
                copy);
}
