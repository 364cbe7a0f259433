/*
 * Prepares the modulation tables of one voice for a chunk and then steps them, together with the
 * knob ramps, one sample at a time. IP_Prepare_Interpolations returns the records to neutral and
 * runs the LFO and envelope sends, and IP_Activate_Record gives a record a full table and enters
 * it in a ramp group. Interpolate_Once then moves the listed records of one group forward by a
 * sample. Resetting records and emptying the groups belong together: a record still marked as
 * modulated is not listed again, and one reset but still listed would be listed twice and advance
 * twice per sample.
 */
#include "engine/block/block_state.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/options/option_settings.h"
#include "engine/voices/voice_engine.h"

#include <algorithm>
#include <cmath>

namespace
{
// Destination codes whose record is engine-level (one record for the whole engine).
constexpr int kEngineCodes[] = {1,  2,  3,  7,  8,  12, 13, 17, 18, 24, 28, 30, 31, 32, 33, 34, 37, 39,
                                42, 44, 46, 47, 48, 49, 50, 51, 55, 56, 57, 58, 59, 60, 64, 65, 66, 67,
                                68, 69, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90};
static_assert(sizeof(kEngineCodes) / sizeof(kEngineCodes[0]) == 52, "52 engine-level destination records");

constexpr float kPitchRampSlew = 1.0f;

bool is_pitch_role(int role)
{
    return role == Modulation::kOsc1Pitch || role == Modulation::kOsc2Pitch || role == Modulation::kOsc3Pitch;
}

// Only entry 0 returns to neutral; later entries keep old values until IP_Activate_Record fills
// them. The knob ramp fields are untouched, so smoothing carries on across chunks.
void reset_record(Internal_Parameter& r, float neutral, bool autoAdvance)
{
    r.modulated = false;
    r.read_index = 0;
    r.stride = 0;
    r.mod[0] = neutral;
    r.auto_advance = autoAdvance;
}

// smoothed moves toward target by at most `slew`; lands exactly when closer than that.
inline float slew_toward(float current, float target, float slew)
{
    const float distance = target - current;
    if (std::fabs(distance) < slew) return target;
    return distance > 0.0f ? current + slew : current - slew;
}
} // namespace

// All accesses to the layout of a voice's records go through these few functions.
Internal_Parameter& Modulation::voice_record(int voice, int role)
{
    Voice& v = voice_engine.voices[voice];
    switch (role)
    {
    case kOsc1Pitch:
        return v.osc1().pitch;
    case kOsc1FramePosition:
        return v.osc1().frame_position;
    case kOsc1FrameStart:
        return v.osc1().frame_start;
    case kOsc1Level:
        return v.osc1().level;
    case kOsc1Pan:
        return v.osc1().pan;
    case kOsc1Effect:
        return v.osc1().effect_parameter;
    case kOsc2Pitch:
        return v.osc2().pitch;
    case kOsc2Level:
        return v.osc2().level;
    case kOsc2Pan:
        return v.osc2().pan;
    case kOsc2Extra:
        return v.osc2().effect_parameter;
    case kOsc3Pitch:
        return v.osc3().pitch;
    case kOsc3Level:
        return v.osc3().level;
    case kOsc3Pan:
        return v.osc3().pan;
    case kOsc23Mix:
        return v.osc23_mix;
    case kAmplitude:
        return v.amplitude;
    case kSyncMix:
        return v.sync_mix;
    case kCutoff:
        return v.cutoff;
    case kResonance:
        return v.resonance;
    default:
        break;
    }
    // The sends follow the 18 single records: roles 18..32 are LFO sends and 33..41 envelope
    // sends, so role 35 reads envelope_send[2]. A role outside the enum falls through to the
    // cutoff record, so a reference is returned in every case.
    if (role >= kLfoSend0 && role < kEnvSend0) return v.lfo_send[role - kLfoSend0];
    if (role >= kEnvSend0 && role < kVoiceRecordCount) return v.envelope_send[role - kEnvSend0];
    return v.cutoff;
}

Internal_Parameter& Modulation::lfo_rate_record(int lfo)
{
    // LFOs 1 to 4 use destination codes 2, 7, 12 and 17; the shape records sit one code higher.
    // LFO 0 and out-of-range numbers share the separate record.
    return lfo <= 0 || lfo > 4 ? lfo_a_rate_record : destination_record[2 + 5 * (lfo - 1)];
}

Internal_Parameter& Modulation::lfo_shape_record(int lfo)
{
    return lfo <= 0 || lfo > 4 ? lfo_a_shape_record : destination_record[3 + 5 * (lfo - 1)];
}

float& Modulation::lfo_phase(int voice, int lfo)
{
    // Units 3 to 7 of a voice hold the five LFOs. Neither index is checked here, so callers must
    // pass valid ones.
    return voice_engine.voices[voice].units[3 + lfo].phase.value;
}

float& Modulation::lfo_phase_increment(int voice, int lfo)
{
    return voice_engine.voices[voice].units[3 + lfo].base_increment;
}

void Modulation::Empty_Ramp_Groups()
{
    for (Ramp_Group& group : ramp_groups)
    {
        // Clearing the counts is enough, since the lists are read only up to them. The records
        // keep their modulated flag.
        group.modulation_count = 0;
        group.ramp_count = 0;
    }
}

void Modulation::Interpolate_Once(int group)
{
    if (group < 0 || group >= kRampGroupCount) return;
    Ramp_Group& g = ramp_groups[group];
    for (int32_t i = 0; i < g.modulation_count; ++i)
    {
        Internal_Parameter* r = g.modulation_list[i];
        // Engine-level records are reset with auto_advance off, so their read index does not move
        // here even when they are listed.
        if (r->auto_advance && r->modulated) ++r->read_index;
    }
    for (int32_t i = 0; i < g.ramp_count; ++i)
    {
        Internal_Parameter* r = g.ramp_list[i];
        if (r->ramp2_active)
        {
            // The second ramp has no 0..1 clamp, unlike the first, because it carries pitch
            // ratios, which can exceed 1.
            if (r->ramp2_step != 0.0f) r->ramp2_value += r->ramp2_step;
            r->ramp2_output = slew_toward(r->ramp2_output, r->ramp2_value, r->ramp2_slew);
        }
        if (r->step != 0.0f) r->value += r->step;
        r->value = std::clamp(r->value, 0.0f, 1.0f);
        // The value ramps first and smoothed then chases it by at most one slew: from value 0.5,
        // step 0.01, smoothed 0.4 and slew 0.02, the value becomes 0.51 and smoothed 0.42.
        const float distance = r->value - r->smoothed;
        if (std::fabs(distance) < r->slew)
            r->smoothed = r->value;
        else
            r->smoothed = std::clamp(distance > 0.0f ? r->smoothed + r->slew : r->smoothed - r->slew, 0.0f, 1.0f);
        if (r->output != nullptr) *r->output = r->smoothed;
    }
}

void Modulation::IP_Activate_Record(Internal_Parameter& record, int group, float neutral, long count)
{
    // Several sends can share a destination. Only the first one fills the table with neutral;
    // filling it again would wipe what earlier sends had added.
    if (record.modulated) return;
    record.modulated = true;
    record.read_index = 0;
    record.stride = 1;
    const long n = std::clamp(count, 1L, static_cast<long>(kChunkSize));
    for (long i = 0; i < n; ++i)
        record.mod[i] = neutral;
    // Without a valid group, or with a full list, the record stays active but Interpolate_Once
    // never advances its read index.
    if (group < 0 || group >= kRampGroupCount) return;
    Ramp_Group& g = ramp_groups[group];
    if (g.modulation_count < kRampListSize) g.modulation_list[g.modulation_count++] = &record;
}

void Modulation::List_Pitch_Ramp(Internal_Parameter& record, int group)
{
    if (group < 0 || group >= kRampGroupCount) return;
    Ramp_Group& g = ramp_groups[group];
    // A record listed twice would be stepped twice per sample and finish its ramp too early.
    for (int32_t i = 0; i < g.ramp_count; ++i)
        if (g.ramp_list[i] == &record) return;
    if (g.ramp_count >= kRampListSize) return;
    // The coarse knobs' slew: the ratio follows its ramp without lag.
    record.slew = kPitchRampSlew;
    record.ramp2_slew = kPitchRampSlew;
    g.ramp_list[g.ramp_count++] = &record;
}

void Modulation::IP_Reset_Voice_Records(int voice)
{
    for (int role = 0; role < kVoiceRecordCount; ++role)
    {
        Internal_Parameter& r = voice_record(voice, role);
        const bool pitch = is_pitch_role(role);
        // Pitch tables are multiplied into the ratio, so their neutral is 1; a 0 there would
        // cancel the pitch altogether.
        reset_record(r, pitch ? 1.0f : 0.0f, true);
        if (pitch) r.display_sum = 0.0f;
    }
}

void Modulation::IP_Reset_Engine_Records()
{
    for (int code : kEngineCodes)
        reset_record(destination_record[code], 0.0f, false);
}

void Modulation::IP_Prepare_Interpolations(int voice, long count, bool isShownVoice, bool /*unused*/)
{
    if (voice < 0 || voice >= kVoiceCount) return;
    IP_Reset_Voice_Records(voice);
    // These records are shared by all voices. Resetting them in another voice's pass would erase
    // the modulation written by the shown voice.
    if (isShownVoice) IP_Reset_Engine_Records();
    lfo_speeder_written = false;
    view_effect_parameter = -1.0f;

    IP_Decide_Trace_Mode();

    // Settled before the sends run, because destinations on oscillator 1 can depend on it. A sync
    // knob above zero, an entry in group 5 or any of the 24 sends aimed at code 74 is enough.
    sync_in_use =
        host_mirror.knob_value[57] > 0.0f || ramp_groups[5].modulation_count > 0 || ramp_groups[5].ramp_count > 0;
    for (int send = 0; send < 24; ++send)
        sync_in_use = sync_in_use || host_mirror.Send_Destination(send) == 74;

    const bool snapsOnHarmonics = settings.options[240].on;
    for (int k = 0; k < 5; ++k)
    {
        // Each of the first three LFOs is followed by the envelope of the same index, then LFOs 3
        // and 4 run alone. Shape positions above 16 after scaling skip the send step.
        if (host_mirror.control_value[10 + k] * 18.0f <= 16.0f) IP_LFO_Send_Step(voice, k, count);
        Internal_Parameter& cutoff = voice_record(voice, kCutoff);
        // With this option on, cutoff gets a full table of zeros even if no send reaches it. Later
        // sends find it active and add to that table.
        if (snapsOnHarmonics && !cutoff.modulated) IP_Activate_Record(cutoff, 6, 0.0f, count);
        if (k < 3) IP_Envelope_Step(voice, k, count);
    }

    IP_Advance_Traces();
    ++preparation_count;
    // The speeder value outlives the flag cleared above, and drops to zero only when the whole
    // pass has ended without a send writing it.
    if (!lfo_speeder_written) lfo_speeder_modulation = 0.0f;
}

// Modulation offsets of the engine-level records as the editor's displays read them (entry 0 of
// the chunk's table), and the live LFO state of a voice.
float Modulation::Get_LFO_Rate_Modulation(int lfo) const
{
    // LFO 0 reports 0 because no send targets its rate record.
    return lfo > 0 && lfo <= 4 ? destination_record[2 + 5 * (lfo - 1)].mod[0] : 0.0f;
}

float Modulation::Get_LFO_Shape_Modulation(int lfo) const
{
    return lfo > 0 && lfo <= 4 ? destination_record[3 + 5 * (lfo - 1)].mod[0] : 0.0f;
}

float Modulation::Get_Filter_Type_Modulation() const
{
    return destination_record[77].mod[0];
}

float Modulation::Get_Frame_Effect_Modulation() const
{
    return destination_record[28].mod[0];
}

float Modulation::Get_LFO_Live_Speed(int lfo, int voice) const
{
    if (lfo < 0 || lfo > 4 || voice < 0 || voice >= kVoiceCount) return 0.0f;
    // The increment is in cycles per sample, so 0.0001 at 48,000 Hz reads as 4.8 cycles per
    // second.
    return voice_engine.voices[voice].units[3 + lfo].base_increment * static_cast<float>(block_state.sample_rate);
}

float Modulation::Get_LFO_Live_Phase(int lfo, int voice) const
{
    if (lfo < 0 || lfo > 4 || voice < 0 || voice >= kVoiceCount) return 0.0f;
    return voice_engine.voices[voice].units[3 + lfo].phase.value;
}
