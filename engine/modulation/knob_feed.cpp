/*
 * Carries host knob values into modulation records, so that a moving knob arrives as a slewed ramp
 * and not as a jump. Knob_Feed finds the record behind a knob; a moving record joins a ramp group,
 * while a settled one takes the knob value at once. Group 1 is then stepped sample by sample and
 * merged into the frame position of oscillator 1. The voice's restart_pending flag ties this
 * together: Knob_Feed has to read it before Osc1_Frame_Start_Update clears it.
 */
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/voices/voice_engine.h"

#include <algorithm>
#include <cmath>

namespace
{
// Slews and snap thresholds are single-precision constants.
constexpr float kSendSlew = 0.00005f;
// A slew is the most a record moves per step: a full 0..1 travel takes about 6,667 steps here,
// against 20,000 with kSendSlew.
constexpr float kLevelSlew = 0.00015f;
constexpr float kFastSlew = 0.01f;
constexpr float kCoarseSlew = 1.0f;
constexpr float kBendSlew = 0.0003f;
// Smaller than the smallest slew; a gap below it is closed at once, so a tiny remainder does not
// keep a record on its ramp list.
constexpr float kSnap = 0.000015f;
constexpr float kCoarseSnap = 0.0003f;

// Engine-level record code of knobs 60..75 (0 = no record).
constexpr int kEffectKnobCode[16] = {78, 82, 0, 83, 84, 79, 0, 80, 81, 85, 0, 86, 87, 88, 89, 90};

// Wraps a frame position into 0..1 from above; negative values stay as they are. The whole
// turns go in one step (the same result as subtracting 1 until below 1, without a loop that a
// huge or infinite modulation sum could keep running on the audio thread).
inline float wrap_down(float x)
{
    // Infinity minus its own floor is NaN, which would spread into the frame position.
    if (!std::isfinite(x)) return 0.0f;
    if (x >= 1.0f) x -= std::floor(x);
    return x;
}

// Advances the target by its step, then lets the output follow by at most one slew. With value
// 0.50, smoothed 0.20 and slew 0.01, the next output is 0.21. A gap smaller than the slew lands
// exactly on the target, so the output does not swing around it.
void step_record(Internal_Parameter& r)
{
    if (r.ramp2_active)
    {
        if (r.ramp2_step != 0.0f) r.ramp2_value += r.ramp2_step;
        const float d = r.ramp2_value - r.ramp2_output;
        r.ramp2_output = std::fabs(d) < r.ramp2_slew
                             ? r.ramp2_value
                             : (d > 0.0f ? r.ramp2_output + r.ramp2_slew : r.ramp2_output - r.ramp2_slew);
    }
    if (r.step != 0.0f) r.value += r.step;
    r.value = std::clamp(r.value, 0.0f, 1.0f);
    const float d = r.value - r.smoothed;
    if (std::fabs(d) < r.slew)
        r.smoothed = r.value;
    else
        r.smoothed = std::clamp(d > 0.0f ? r.smoothed + r.slew : r.smoothed - r.slew, 0.0f, 1.0f);
}
} // namespace

// Returns null for a knob without a record; group and slew are then left unset, so the caller must
// test the pointer first.
Internal_Parameter* Modulation::Knob_Record(int voice, int knob, int& group, float& slew, float& threshold,
                                            bool& coarse)
{
    coarse = false;
    threshold = kSnap;
    if (knob >= 0 && knob <= 14)
    {
        group = 8;
        slew = kSendSlew;
        return &voice_record(voice, kLfoSend0 + knob);
    }
    if (knob >= 15 && knob <= 23)
    {
        group = 8;
        slew = kSendSlew;
        return &voice_record(voice, kEnvSend0 + knob - 15);
    }
    if (knob >= 60 && knob <= 75)
    {
        const int code = kEffectKnobCode[knob - 60];
        if (code == 0) return nullptr;
        group = (knob == 72 || knob == 75) ? 10 : 7;
        slew = knob == 74 ? kBendSlew : knob == 75 ? kLevelSlew : kFastSlew;
        return &destination_record[code];
    }
    struct Row
    {
        int role;
        int group;
        float slew;
    };
    Row row{};
    switch (knob)
    {
    case 24:
        group = 7;
        slew = kFastSlew;
        return &destination_record[1];
    case 25:
        row = {kOsc1Level, 2, kLevelSlew};
        break;
    case 26:
        row = {kOsc1Pitch, 2, kCoarseSlew};
        break;
    case 27:
        row = {kOsc1Pan, 2, kFastSlew};
        break;
    case 28:
        row = {kOsc1FrameStart, 1, kSendSlew};
        break;
    case 29:
        row = {kOsc1Effect, 2, kSendSlew};
        break;
    case 31:
        row = {kOsc2Level, 3, kLevelSlew};
        break;
    case 32:
        row = {kOsc2Pitch, 3, kCoarseSlew};
        break;
    case 33:
        row = {kOsc2Pan, 3, kFastSlew};
        break;
    case 34:
        row = {kOsc3Level, 4, kLevelSlew};
        break;
    case 35:
        row = {kOsc3Pitch, 4, kCoarseSlew};
        break;
    case 36:
        row = {kOsc3Pan, 4, kFastSlew};
        break;
    case 37:
        row = {kOsc23Mix, 3, kLevelSlew};
        break;
    case 57:
        row = {kSyncMix, 5, kFastSlew};
        break;
    case 58:
        row = {kCutoff, 6, kLevelSlew};
        break;
    case 59:
        row = {kResonance, 6, kFastSlew};
        break;
    default:
        return nullptr; // 30, 56 and the envelope knobs 38..55
    }
    group = row.group;
    slew = row.slew;
    // The three pitch knobs ramp through the ramp2 fields, which step_record does not clamp to
    // 0..1.
    coarse = knob == 26 || knob == 32 || knob == 35;
    if (coarse) threshold = kCoarseSnap;
    return &voice_record(voice, row.role);
}

// A negative threshold selects the one from Knob_Record. The record is queued while the knob has
// an increment or the output still trails its target.
void Modulation::Knob_Feed_One(int voice, int knob, bool restart, float threshold)
{
    int group = 0;
    float slew = 0.0f;
    float tableThreshold = 0.0f;
    bool coarse = false;
    Internal_Parameter* r = Knob_Record(voice, knob, group, slew, tableThreshold, coarse);
    if (r == nullptr) return;
    if (threshold < 0.0f) threshold = tableThreshold;
    const float knobValue = host_mirror.knob_value[knob];
    // A restarting note begins on the knob value instead of gliding from where the previous note
    // left it.
    if (restart)
    {
        r->value = knobValue;
        r->smoothed = knobValue;
    }
    float& target = coarse ? r->ramp2_value : r->value;
    float& current = coarse ? r->ramp2_output : r->smoothed;
    if (current != target && std::fabs(current - target) < threshold) current = target;
    if (host_mirror.knob_increment[knob] != 0.0f || current != target)
    {
        r->step = host_mirror.knob_increment[knob];
        // Stepping writes the smoothed value back through this pointer, so knob_previous follows
        // what is heard.
        r->output = &host_mirror.knob_previous[knob];
        r->slew = slew;
        r->ramp2_slew = slew;
        target = knobValue;
        Ramp_Group& g = ramp_groups[group];
        // The bound keeps the write inside ramp_list; when the list is full, the record is not
        // queued.
        if (g.ramp_count < kRampListSize) g.ramp_list[g.ramp_count++] = r;
    }
    else
    {
        r->value = knobValue;
        r->smoothed = knobValue;
        r->step = 0.0f;
    }
}

void Modulation::Knob_Feed(int voice)
{
    const bool restart = voice_engine.voices[voice].restart_pending;
    for (int k = 0; k < kKnobCount; ++k)
    {
        if (k >= 38 && k <= 55)
        {
            // Three envelopes of six knobs map onto destination blocks nine apart: knob 45 gives e
            // = 1, p = 1 and record 56. These values are set directly, without a ramp.
            const int e = (k - 38) / 6;
            const int p = (k - 38) % 6;
            destination_record[46 + 9 * e + p].value = host_mirror.knob_value[k];
            continue;
        }
        Knob_Feed_One(voice, k, restart, -1.0f);
    }
}

void Modulation::Step_Group_1_Whole_Chunk(long n)
{
    Ramp_Group& g = ramp_groups[1];
    for (long i = n - 1; i >= 0; --i)
    {
        for (int32_t j = 0; j < g.ramp_count; ++j)
        {
            Internal_Parameter& r = *g.ramp_list[j];
            step_record(r);
            if (r.output != nullptr) *r.output = r.smoothed;
            r.mod[i] = r.smoothed;
            // Stride 1 announces one value per sample, which is what Osc1_Frame_Start_Update tests
            // for.
            r.read_index = 0;
            r.stride = 1;
        }
    }
}

void Modulation::Osc1_Frame_Start_Update(int voice, long n)
{
    Internal_Parameter& a = voice_record(voice, kOsc1FramePosition);
    Internal_Parameter& b = voice_record(voice, kOsc1FrameStart);
    // Stride 0 means that one value serves the whole chunk; the branches cover the four pairings
    // of constant and per-sample input.
    if (b.stride == 0)
    {
        const float start = b.value;
        if (a.stride == 0)
            a.value = start;
        else
        {
            // With a modulation of 0.7 and a start of 0.5 the sum 1.2 wraps to 0.2.
            for (long i = 0; i < n; ++i)
                a.mod[i] = wrap_down(a.mod[i] + start);
            a.stride = 1;
            a.modulated = true;
            // The start is now inside each mod entry; left in value as well, it would count twice
            // for a reader that adds both.
            a.value = 0.0f;
        }
    }
    else if (a.stride == 0)
    {
        for (long i = 0; i < n; ++i)
            a.mod[i] = wrap_down(b.mod[i]);
        a.stride = 1;
        a.modulated = true;
        a.value = 0.0f;
    }
    else
    {
        for (long i = 0; i < n; ++i)
            a.mod[i] = wrap_down(a.mod[i] + b.mod[i]);
    }
    if (voice_engine.voices[voice].restart_pending)
    {
        voice_engine.displayed_osc1_start = std::clamp(b.value, 0.0f, 1.0f);
        voice_engine.voices[voice].restart_pending = false;
    }
}

void Modulation::Silence_Rest_Once()
{
    for (int v = 0; v < kVoiceCount; ++v)
        for (int role = 0; role < kVoiceRecordCount; ++role)
        {
            Internal_Parameter& r = voice_record(v, role);
            // Pitch modulation is a frequency ratio that sends multiply, so it rests at 1; the
            // others are sums and rest at 0.
            const bool pitch = role == kOsc1Pitch || role == kOsc2Pitch || role == kOsc3Pitch;
            r.modulated = false;
            r.read_index = 0;
            r.stride = 0;
            r.mod[0] = pitch ? 1.0f : 0.0f;
        }
    IP_Reset_Engine_Records();
    for (Internal_Parameter* r : {&lfo_a_rate_record, &lfo_a_shape_record})
    {
        r->modulated = false;
        r->read_index = 0;
        r->stride = 0;
        r->mod[0] = 0.0f;
    }
}

void Modulation::Silence_Rest_Every_Chunk()
{
    // The groups are emptied first because the snap at the end may queue records again.
    Empty_Ramp_Groups();
    auto rest = [](Internal_Parameter& r)
    {
        r.modulated = false;
        r.auto_advance = false;
        r.read_index = 0;
        r.stride = 0;
        r.mod[0] = 0.0f;
    };
    rest(destination_record[1]);
    for (int code = 31; code <= 34; ++code)
        rest(destination_record[code]);
    for (int code = 78; code <= 90; ++code)
        rest(destination_record[code]);
    Snap_Engine_Records_To_Knobs();
}

void Modulation::Snap_Engine_Records_To_Knobs()
{
    // The skipped knobs have code 0 in kEffectKnobCode. The records are engine-wide, so voice 0 is
    // just a placeholder.
    for (int k = 60; k <= 75; ++k)
        if (k != 62 && k != 66 && k != 70) Knob_Feed_One(0, k, false, kSnap);
}
