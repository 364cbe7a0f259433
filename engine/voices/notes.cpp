/*
 * Turns note-on and note-off events into changes of the voice array. A note-off closes the
 * envelope gates of matching voices, while a note-on makes room under the polyphony limit and then
 * starts one voice or a unison stack, queues the note behind a stolen voice, or retunes the held
 * voices in legato. Starting a voice works out its glide first, because the oscillators' start
 * ratios read the glide offset, and then sets envelope rates and LFO phases. The last note played
 * and the last voice allocated are kept between events, so the order in which notes arrive affects
 * both glide and voice choice.
 */
#include "engine/block/block_state.h"
#include "engine/commands/command_core.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/notes/note_input.h"
#include "engine/options/option_settings.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"
#include "engine/command_codes.h"
#include "engine/param_reads.h"

#include "dsp/FilterInt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include "engine/random_source.h"

namespace
{
using namespace param_reads;

// These are indices into settings.options, so they must stay in step with the option list.
constexpr int kOptionMaxPolyphony = 28;
constexpr int kOptionPortamentoRelative = 37;
constexpr int kOptionMinimumTimeA = 38; // B = 39, C = 40
constexpr int kOptionUnison = 209;
constexpr int kOptionUnisonPhaseLinear = 210;
constexpr int kOptionUnisonPhaseRandom = 211;
constexpr int kOptionUnisonPitchLinear = 212;
constexpr int kOptionUnisonPitchRandom = 213;
constexpr int kOptionPortamentoStays = 216;
constexpr int kOptionPortamentoBalance = 227;

// The first two index host_mirror.control_value. The third is compared with the result of
// Send_Destination.
constexpr int kControlMono = 54;
constexpr int kControlLegato = 55;
constexpr int kAmpDestination = 73;

constexpr int kPitchRole[3] = {Modulation::kOsc1Pitch, Modulation::kOsc2Pitch, Modulation::kOsc3Pitch};

// The three oscillators' pitch records carry their start ratio on the second ramp, at once.
void start_pitch_ratios(Voice_Engine& e, int voice, bool withRanges)
{
    for (int osc = 0; osc < 3; ++osc)
    {
        Internal_Parameter& pitch = e.modulation.voice_record(voice, kPitchRole[osc]);
        pitch.ramp2_active = true;
        const float ratio = e.Start_Pitch_Ratio(voice, osc, withRanges);
        pitch.ramp2_value = ratio;
        pitch.ramp2_output = ratio;
    }
}

// The five records behind a unit's pitch; the first keeps the running phase.
std::array<Internal_Parameter*, 5> five_unit_records(Generator_Unit& unit)
{
    return {&unit.phase, &unit.frame_position, &unit.frame_start, &unit.level, &unit.pan};
}

// With a stride of 0 and a read index of 0, mod[0] stands for the whole modulation. Callers pass 1
// for pitch, which is a factor, and 0 for the other records. The value field is left alone, so a
// caller that needs it cleared does so itself.
void reset_unit_record(Internal_Parameter& r, float neutral)
{
    r.modulated = false;
    r.read_index = 0;
    r.stride = 0;
    r.mod[0] = neutral;
    r.step = 0.0f;
}
} // namespace

float Voice_Engine::Semitone_Ratio(double semitones) const
{
    if (semitones == 0.0) return 1.0f;
    if (std::isnan(semitones)) semitones = 0.0;
    const double x = std::clamp(semitones, -80.0, 80.0) + 80.0;
    // At +80 the index would be 160 and its neighbour one past the table: read the last entry.
    const int i = std::min(static_cast<int>(x), 159);
    const float t = static_cast<float>(x - i);
    return t * tables.pitch_ratio_table[i + 1] + (1.0f - t) * tables.pitch_ratio_table[i];
}

int Voice_Engine::Maximum_Polyphony() const
{
    // A preset or host state may hold any integer here; the allocator divides by it and indexes
    // voices with it.
    return std::clamp(settings.options[kOptionMaxPolyphony].int_value, 2, static_cast<int32_t>(kVoiceCount));
}

// The control is split into five equal ranges: 0.5 gives mode 2, and 1.0 would give 5, so it is
// held at 4.
int Voice_Engine::Envelope_Mode(int e) const
{
    return std::min(4, static_cast<int>(5.0f * host_mirror.control_value[44 + e]));
}

float Voice_Engine::Portamento_Value() const
{
    return modulation.destination_record[88].value + modulation.destination_record[88].mod[0];
}

// The floor at 0 matters because the result is cubed in an LFO rate divisor, where a negative
// value could bring the divisor to 0.
float Voice_Engine::Speeder_Value() const
{
    return std::max(0.0f, modulation.destination_record[1].value + modulation.lfo_speeder_modulation);
}

// Sets the per-sample step that brings glide_offset back to 0, hence the minus sign. A portamento
// of 1 lasts four beats: at tempo 120 and 48,000 Hz, a value of 0.5 takes 48,000 samples, so an
// offset of -12 gets a step of 0.00025. When no glide applies, offset and step are both cleared
// and the note starts on pitch.
void Voice_Engine::Apply_Glide_Rule(Voice& v, int from, int note, bool allowed)
{
    float p = Portamento_Value();
    const float b = static_cast<float>(settings.options[kOptionPortamentoBalance].int_value) * 0.01f;
    // A negative offset means the pitch has to rise. A balance below 0.5 shortens rising glides
    // and one above 0.5 shortens falling ones: 0.25 halves the time of a rise and leaves a fall
    // alone.
    if (b != 0.5f)
    {
        if (v.glide_offset < 0.0 && b < 0.5f)
            p = p * b * 2.0f;
        else if (v.glide_offset > 0.0 && b > 0.5f)
            p = (1.0f - b) * 2.0f * p;
    }
    double k = 1.0;
    // Relative mode makes the time grow with the interval. One octave gives k = 1, and two octaves
    // give 0.5, so that glide takes twice as long. Equal notes are excluded because they would
    // divide by zero.
    if (settings.options[kOptionPortamentoRelative].on && from != note) k = 1.0 / std::fabs((from - note) / 12.0);
    if (allowed && p > 0.0f)
        v.glide_step = -v.glide_offset * k / ((240.0 / block_state.host_tempo) * block_state.sample_rate * p);
    else
        v.glide_offset = v.glide_step = 0.0;
}

// Adds up the pitch sources in semitones and converts the sum once. Fine tuning spans half a
// semitone either way and the coarse knob 36. It reads the voice's glide_offset, so the glide has
// to be settled before the call, and it also stores the fine control in its destination record.
float Voice_Engine::Start_Pitch_Ratio(int voice, int osc, bool withRanges)
{
    Voice& v = voices[voice];
    Internal_Parameter& fine = modulation.destination_record[kFineRecord[osc]];
    const float f = host_mirror.control_value[kFineControl[osc]];
    fine.value = f;
    const float bend = Bend_Value();
    // With withRanges, a bend of 0.75 and an up range of 2 add one semitone, as 0.5 is the bend's
    // rest position.
    double s = f + fine.mod[0] - 0.5 + (host_mirror.knob_value[kCoarseKnob[osc]] - 0.5) * 72.0 + v.glide_offset;
    if (withRanges)
        s +=
            2.0 * (bend - 0.5) * (bend > 0.5f ? notes.bend_up_range : notes.bend_down_range) + v.detune + global_tuning;
    else
        s += (bend - 0.5) * 72.0;
    return Semitone_Ratio(s);
}

// Status 128 is a note-off and 144 a note-on; other statuses and notes outside 0..127 are ignored.
// The offset is the event's sample position and is passed on to the voice and its envelopes.
void Voice_Engine::processMIDI_Notes(int note, int status, int velocity, long offset, int glide)
{
    if (note < 0 || note > 127) return;
    const bool legato = host_mirror.control_value[kControlLegato] != 0.0f;

    if (status == 128)
    {
        // Under legato the release is postponed, which gives a following note the chance to find
        // the voice still held and reopen its gates.
        const long r = legato ? offset + kLegatoReleaseDelay : offset;
        for (int v = 0; v < kVoiceCount; ++v)
        {
            Voice& voice = voices[v];
            // A note still waiting for its stolen voice releases that long after its start.
            if (voice.steal.note == note && voice.steal.release < 0)
                voice.steal.release = std::max<int64_t>(0, r - voice.steal.due);
            // The search goes on after a match, so a unison stack playing this note is released
            // together.
            if (!voice.active || voice.note != note) continue;
            for (Envelope_Unit& e : voice.envelopes)
            {
                e.gate = false;
                e.release_start = r;
            }
            displayed_osc1_start = 0.0f;
            voice.last_note_flag = false;
            // The display moves to the first active voice. The voice being released is still
            // active here, so it may be chosen again.
            if (v == shown_voice)
                for (int w = 0; w < kVoiceCount; ++w)
                    if (voices[w].active)
                    {
                        shown_voice = w;
                        break;
                    }
        }
        return;
    }
    if (status != 144) return;

    const int limit = Maximum_Polyphony();
    int poly = limit;
    int held = 0;
    for (const Voice& v : voices)
    {
        if (v.active && !v.releasing) ++held;
        if (v.steal.note >= 0) ++held; // a note waiting for its stolen voice
    }

    // A limit of 0 makes the number of steal passes below equal to held + 1, enough to reach each
    // held voice.
    if (host_mirror.control_value[kControlMono] == 1.0f) poly = 0;

    // Over the polyphony limit: the quietest released voice, else the oldest held one, fades out
    // from this note's sample on. With MONO, every held voice does.
    if (held >= poly && !legato)
        for (int pass = 0; pass < held + 1 - poly; ++pass)
        {
            // With 8 voices held and a limit of 8, one pass frees one place. Under MONO there are
            // more passes than held voices, so running out of victims is a normal way to end.
            const int victim = Steal_Victim(false);
            if (victim < 0) break;
            // If the fade cannot start, the voice is switched off at once so that its place is
            // still freed.
            if (!Steal_Fade_Start(victim, offset)) voices[victim].active = false;
        }

    // The first free voice from the round-robin cursor on; the search wraps at 16, so it can take
    // voices above the polyphony limit.
    int c = (last_allocated_voice + 1) % limit;
    int free = -1;
    for (int tries = 0; tries < kVoiceCount; ++tries)
    {
        if (!voices[c].active)
        {
            free = c;
            break;
        }
        c = (c + 1) % kVoiceCount;
    }

    // Legato with a note already held needs no free voice, because the held voices are retuned
    // below.
    if ((held == 0 || !legato) && free < 0)
    {
        // No free voice: the note waits for a stolen voice's fade (about 3 ms).
        Steal_For_Note(note, offset, static_cast<float>(velocity) / 127.0f, glide);
        // Returning here leaves the round-robin cursor where it was, as no voice has been
        // allocated.
        return;
    }
    if (held == 0 || !legato)
    {
        const float vel = static_cast<float>(velocity) / 127.0f;
        // A preset may carry any count; more than 15 stacked voices can never find room.
        const int unison = std::clamp(settings.options[kOptionUnison].int_value, 0, kVoiceCount - 1);
        if (unison < 1)
            Set_New_Voice(c, offset, note, vel, glide, 0.0f, true);
        else
        {
            Set_New_Voice(c, offset, note, vel, glide, 0.0f, false);
            // Detune and delay accumulate along the stack: with a linear pitch option of 10 and no
            // random part, the extra voices get 0.1, 0.2 and 0.3 semitones.
            float d = 0.0f;
            long s = 0;
            for (int i = 1; i <= unison; ++i)
            {
                int found = -1;
                int candidate = (c + 1) % kVoiceCount;
                for (int tries = 0; tries < 14; ++tries)
                {
                    if (!voices[candidate].active)
                    {
                        found = candidate;
                        break;
                    }
                    candidate = (candidate + 1) % kVoiceCount;
                }
                if (found < 0) break;
                d += static_cast<float>(settings.options[kOptionUnisonPitchLinear].int_value) * 0.01f;
                if (settings.options[kOptionUnisonPitchRandom].int_value > 0)
                    d += static_cast<float>(settings.options[kOptionUnisonPitchRandom].int_value) *
                         static_cast<float>(random_generator.next() % 100) * 0.0001f;
                // The delay is proportional to the note's period, so the shift is about the same
                // fraction of a cycle at any pitch. Near 261.6 Hz it comes to about 5 samples per
                // option unit.
                s += static_cast<long>(1308.1277 / Command_Core::Note_Frequency(note) *
                                       settings.options[kOptionUnisonPhaseLinear].int_value);
                if (settings.options[kOptionUnisonPhaseRandom].int_value > 0)
                    s += static_cast<long>(settings.options[kOptionUnisonPhaseRandom].int_value *
                                           (random_generator.next() % 100) * 0.05);
                Set_New_Voice(found, offset + s, note, vel, glide, d, i == unison);
                // The next search starts after this voice, and the cursor ends on the last voice
                // of the stack.
                c = found;
            }
        }
    }
    else
    {
        for (int v = 0; v < kVoiceCount; ++v)
        {
            Voice& voice = voices[v];
            if (!voice.active || voice.releasing) continue;
            for (int osc = 0; osc < 3; ++osc)
            {
                Internal_Parameter& pitch = modulation.voice_record(v, kPitchRole[osc]);
                // Only the pitch side is reset. Phases and envelope stages carry on, which is what
                // makes the change of note legato.
                reset_unit_record(pitch, 1.0f);
                voice.units[osc].base_increment = Command_Core::Note_Frequency(note) * block_state.inverse_sample_rate;
            }
            voice.note = note;
            if (glide_from_note == -1) glide_from_note = note;
            const int from = glide_from_note;
            // Adding to what is left of an earlier glide keeps the pitch continuous. A voice on
            // note 60 with -3 remaining sounds at 57; moving to 64 makes the offset -7, which is
            // still 57.
            voice.glide_offset += from - note;
            voice.glide_step = 0.0;
            // An unfinished glide also counts, so repeating the same note midway lets it finish
            // instead of jumping to the target.
            const bool allowed = from != note || voice.glide_offset != 0.0;
            Apply_Glide_Rule(voice, from, note, allowed);
            glide_from_note = note;
            for (Envelope_Unit& e : voice.envelopes)
                e.gate = true;
            start_pitch_ratios(*this, v, true);
        }
    }
    last_allocated_voice = c;
}

// Fills in everything a voice needs to begin at the given sample offset. The velocity message, the
// displayed voice and the random seed are updated even when the routing test below then leaves the
// voice unstarted.
void Voice_Engine::Set_New_Voice(int voice, long offset, int note, float velocity, int glide, float detune,
                                 bool lastOfStack)
{
    if (voice < 0 || voice >= kVoiceCount) return;
    poster.POST(false, cmd::NoteVelocity, 0, 0.0, 0.0, 0.0, velocity, 0.0f, 0.0f, 0, 0, 0, nullptr, nullptr, nullptr);
    shown_voice = voice;
    random_generator.seed(static_cast<uint32_t>(note * 7 + static_cast<int>(offset) +
                                                static_cast<int>(velocity * 500.0f) + static_cast<int>(seed_clock())));
    block_state.free_running_position = -static_cast<double>(offset);

    // A send counts when its knob is off the 0.5 centre and it targets the amp destination.
    // Without one the voice is not activated and takes up no polyphony.
    bool routed = false;
    for (int i = 0; i < 9; ++i)
        routed = routed ||
                 (host_mirror.knob_value[15 + i] != 0.5f && host_mirror.Send_Destination(15 + i) == kAmpDestination);
    if (!routed) return;

    // While the sequencer flag is set, a glide argument of -1 suppresses portamento. Otherwise the
    // argument has no effect here.
    const bool glideAllowed = !block_state.sequencer_flag || glide != -1;
    Voice& v = voices[voice];
    v.active = true;
    v.releasing = false;
    v.start_offset = offset;
    v.age = offset;
    v.note = note;
    v.velocity = velocity;
    v.osc2_pitch_key = 0;
    v.osc3_pitch_key = 0;
    v.detune = detune;
    v.last_note_flag = lastOfStack;
    v.snap_frequency = host_mirror.knob_value[58];
    const int syncType = std::clamp(static_cast<int>(host_mirror.knob_value[56] * 9.0f), 0, 8);

    const float baseIncrement = Command_Core::Note_Frequency(note) * block_state.inverse_sample_rate;
    for (int osc = 0; osc < 3; ++osc)
    {
        Generator_Unit& unit = v.units[osc];
        reset_unit_record(unit.pitch, 1.0f);
        if (osc == 0)
        {
            unit.pitch.ramp2_value = 1.0f;
            unit.pitch.ramp2_output = 1.0f;
        }
        for (Internal_Parameter* r : five_unit_records(unit))
            reset_unit_record(*r, 0.0f);
        unit.phase.value = 0.0f;
        unit.base_increment = baseIncrement;
    }
    Set_New_Voice_Unit_Tables(voice, syncType);

    // The value -1 means no earlier note, so the first note glides from itself, which is no glide.
    if (glide_from_note == -1) glide_from_note = note;
    const int from = glide_from_note;
    v.glide_offset = from - note;
    // When no voices were being rendered there is nothing to glide from, so the note starts on
    // pitch unless the option keeps portamento or the sequencer is running.
    if (rendered_voice_count == 0 && !settings.options[kOptionPortamentoStays].on && !block_state.sequencer_flag)
        v.glide_offset = 0.0;
    v.glide_step = 0.0;
    Apply_Glide_Rule(v, from, note, glideAllowed && from != note);
    glide_from_note = note;

    start_pitch_ratios(*this, voice, false);
    v.restart_pending = true;
    Reset_Voice_Filters(voice);

    const double barSeconds = 240.0 / block_state.host_tempo * block_state.time_signature_ratio;
    for (int e = 0; e < 3; ++e)
    {
        Envelope_Unit& env = v.envelopes[e];
        const int mode = Envelope_Mode(e);
        // Modes 2 and 3 scale envelope times by the bar, the others by 16 seconds. The knob's
        // fourth power gives fine control over short times: 0.5 yields one sixteenth of the unit,
        // or 1 second out of 16.
        const double unit = (mode == 2 || mode == 3) ? barSeconds : 16.0;
        const float a = host_mirror.knob_value[38 + 6 * e];
        const float h = host_mirror.knob_value[39 + 6 * e];
        float d = host_mirror.knob_value[40 + 6 * e];
        const float s = host_mirror.knob_value[41 + 6 * e];
        const float r = host_mirror.knob_value[42 + 6 * e];
        const float k = host_mirror.knob_value[43 + 6 * e];
        // In the highest mode a softer note decays faster. With k = 0.5 and velocity 0.4 the knob
        // value is multiplied by 0.7, and the fourth power turns that into about 0.24 of the time.
        if (static_cast<int>(5.0f * host_mirror.control_value[44 + e]) > 3) d = d * ((1.0f - k) + velocity * k);
        const double m = settings.options[kOptionMinimumTimeA + e].int_value * block_state.sample_rate_ratio;
        auto rate = [&](float x)
        {
            // Converts a time into a per-sample rate, no faster than the minimum time allows. A
            // time of 0 gives a rate of 1, which avoids the division.
            const double t = std::max(static_cast<double>(x) * x * x * x * block_state.sample_rate * unit, m);
            return t <= 0.0 ? 1.0f : static_cast<float>(1.0 / t);
        };
        env.attack.value = rate(a);
        // Hold is kept as a sample count rather than a rate, and the minimum time does not apply
        // to it.
        env.hold_length = static_cast<int64_t>(static_cast<double>(h) * h * h * h * block_state.sample_rate * unit);
        env.hold_counter = 0;
        env.decay.value = rate(d);
        env.release.value = rate(r);
        env.sustain.value = s;
        Internal_Parameter& out = env.output;
        out.modulated = false;
        out.value = 0.0f;
        out.step = 0.0f;
        out.read_index = 0;
        out.stride = 0;
        out.mod[0] = 0.0f;
        env.stage = 0;
        env.gate = true;
        env.start_offset = offset;
        env.level_scale = 1.0f;
    }

    const float speeder = Speeder_Value();
    const float bend = Bend_Value();
    for (int k = 0; k < 5; ++k)
    {
        const float rateControl =
            std::clamp(host_mirror.control_value[15 + k] + modulation.lfo_rate_record(k).mod[0], 0.0f, 1.0f);
        // The rate control picks one of 44 table entries; exactly 1.0 would give 44 and is held at
        // 43.
        const int bucket = std::min(static_cast<int>(44.0f * rateControl), 43);
        const int mode = std::min(static_cast<int>(4.0f * host_mirror.control_value[5 + k]), 3);
        Generator_Unit& unit = v.units[3 + k];
        reset_unit_record(unit.pitch, 1.0f);
        for (Internal_Parameter* r : five_unit_records(unit))
            reset_unit_record(*r, 0.0f);
        for (int s = 0; s < 3; ++s)
            modulation.voice_record(voice, Modulation::kLfoSend0 + 3 * k + s).step = 0.0f;
        // This increment stays in force when a tempo-based period comes out at 5 samples or less.
        unit.base_increment = 0.01f;

        double factor = kLfoRate[bucket];
        const bool keyTracked = bucket <= 10;
        // The first eleven rates follow the note, so the glide and bend that shift its pitch also
        // shorten or lengthen the LFO period.
        if (keyTracked) factor /= Semitone_Ratio(v.glide_offset + (bend - 0.5) * 72.0);
        // The speeder acts on tempo-based rates and, among the key-tracked ones, on entries 5 and
        // 10 only. A value of 0 leaves the rate alone, 0.5 makes it 5 times faster and 1 makes it
        // 33 times faster.
        const double s = (keyTracked && bucket != 5 && bucket != 10) ? 0.0 : speeder;
        factor /= (s * s * s * 32.0 + 1.0);

        double period = 0.0;
        if (keyTracked)
        {
            period = block_state.sample_rate / Command_Core::Note_Frequency(note) * 4.0 * factor;
            // This is the reciprocal of the period above, derived from the first oscillator's
            // increment. A factor of 0.25 gives one LFO cycle per note cycle.
            unit.base_increment = static_cast<float>(v.units[0].base_increment / (factor * 4.0));
        }
        else
        {
            period = factor * 60.0 / block_state.host_tempo * block_state.sample_rate *
                     block_state.time_signature_ratio * 4.0;
            if (period > 5.0) unit.base_increment = static_cast<float>(1.0 / period);
        }
        float& phase = unit.phase.value;
        // Modes 0 and 2 take the phase from the host position, so the same place in the song gives
        // the same phase. Position 250,000 with a period of 96,000 leaves 58,000, a phase of about
        // 0.60. The other modes count back from the note, so that the LFO cycle begins at the
        // note's sample.
        if (mode == 0 || mode == 2)
        {
            if (period > 0.0)
                phase = static_cast<float>(
                    (block_state.host_position - std::floor(block_state.host_position / period) * period) / period);
        }
        else if (period > 0.0 && std::isfinite(period))
        {
            // 1 - offset / P brought into 0..1 without looping over huge offsets.
            const double x = 1.0 - static_cast<double>(offset) / period;
            // An offset of a quarter period gives 0.75, which reaches the end of the cycle just as
            // the note starts. An offset of 2.5 periods gives -1.5, folded to 0.5.
            phase = static_cast<float>(x >= 0.0 ? x : x - std::floor(x));
        }
    }
}

// The units receive pointers into the shared tables, not copies, so the tables must outlive the
// voice. Each pointer is to the first frame, and highest_frame is the last valid frame index, one
// less than the count.
void Voice_Engine::Set_New_Voice_Unit_Tables(int voice, int syncType)
{
    Voice& v = voices[voice];
    Generator_Unit& osc1 = v.osc1();
    osc1.frames = tables.frame_buffer;
    osc1.frame_count = tables.frame_count;
    osc1.highest_frame = static_cast<float>(tables.frame_count - 1);
    v.osc2().frames = tables.osc2_waveform_table[0];
    v.osc3().frames = tables.osc3_waveform_table[0];
    for (Generator_Unit* unit : {&v.osc2(), &v.osc3()})
    {
        unit->frame_count = Engine_Tables::kOscWaveformCount;
        unit->highest_frame = static_cast<float>(Engine_Tables::kOscWaveformCount - 1);
    }
    for (int k = 0; k < Engine_Tables::kLfoCount; ++k)
    {
        Generator_Unit& lfo = v.lfo(k);
        lfo.frames = tables.lfo_shape_bank[k][0];
        lfo.frame_count = Engine_Tables::kLfoShapeSlotCount;
        lfo.highest_frame = static_cast<float>(Engine_Tables::kLfoShapeSlotCount - 1);
    }
    if (syncType < 3) Set_New_Voice_Sync_Reset(voice, syncType);
}

void Voice_Engine::Reset_Voice_Filters(int voice)
{
    for (FilterInt* f : {voices[voice].filter_left, voices[voice].filter_right})
        if (f != nullptr) f->reset_to_note_start();
}

// Closes the gates instead of switching voices off, so they can fade through their release. The
// delay matches the one a legato note-off uses.
void Voice_Engine::Nice_Force_Stop_All_Voice()
{
    const long r = host_mirror.control_value[kControlLegato] != 0.0f ? kLegatoReleaseDelay : 0;
    for (int v = 0; v < kVoiceCount; ++v)
    {
        Voice& voice = voices[v];
        for (Envelope_Unit& e : voice.envelopes)
        {
            e.gate = false;
            e.release_start = r;
        }
        voice.last_note_flag = false;
        voice.steal.note = -1; // a note waiting for a stolen voice never starts
        if (v == shown_voice)
            for (int w = 0; w < kVoiceCount; ++w)
                if (voices[w].active)
                {
                    shown_voice = w;
                    break;
                }
    }
    displayed_osc1_start = 0.0f;
    for (int k = 0; k < 5; ++k)
    {
        // The value -1 marks an empty slot. Clearing the pending events of the five sequencers
        // drops note starts and ends that were still queued.
        modulation.seq_pending_on[k] = modulation.seq_pending_off[k] = -1;
        modulation.seq_on_offset[k] = modulation.seq_off_offset[k] = -1;
        modulation.seq_pending_glide[k] = -1;
        modulation.seq_current_note[k] = -1;
        modulation.seq_pending_velocity[k] = 0;
    }
}

float Voice_Engine::Bend_Value() const
{
    return modulation.destination_record[89].value;
}
