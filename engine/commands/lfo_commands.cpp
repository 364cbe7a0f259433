/*
 * Handles an LFO as one record whose parts lie scattered over the host mirror, the tables, the
 * preset store and the modulation state. Store gathers the parts into a snapshot and Retrieve
 * writes them back, which gives exchanging, compacting and posting to the editor one common path.
 * Moves that write the mirror directly must afterwards pass the values on to knobs, editor and
 * host, then call switch_to_lfo so the view follows. The recorder path fills a free LFO from the
 * last knob take and ends in the same call. Light levels are derived from this same state, and
 * their refresh also retries a snapshot that could not be sent.
 */
#include "engine/block/block_state.h"
#include "engine/command_codes.h"
#include "engine/commands/command_core.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/presets/preset_store.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// LFO selection and the whole-LFO moves: showing an LFO (a snapshot, its shape, its sends),
// exchanging two LFOs or two envelopes by their lights, compacting the used LFOs towards LFO A,
// the knob recorder's take turned into an LFO, and the levels of the 23 selector lights.

namespace
{
// Controls 5 + lfo, 10 + lfo and 15 + lfo form blocks of five, so a count above 5 would make the
// type of one LFO collide with the shape of another.
constexpr int kLfoCount = Engine_Tables::kLfoCount;
constexpr int kNoteSequencerShape = 17;

// A NaN fails both comparisons and comes back unchanged.
float clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Shape index 0..17 of a shape control value (17 = the note sequencer).
int plain_shape(float value)
{
    // The negated test also sends NaN to shape 0, so the cast below sees positive values.
    if (!(value > 0.0f)) return 0;
    // The range 0..1 is cut into 18 equal bands: 0.5 gives 9, while 1.0 would give 18 and is held
    // at 17.
    return std::min(static_cast<int>(value * 18.0f), kNoteSequencerShape);
}

// Table point 0..1023 of an LFO phase (cycles; any value).
int phase_point(float phase)
{
    if (!std::isfinite(phase)) return 0;
    // Subtracting the floor wraps negative phases forwards: -0.25 becomes 0.75, which is point
    // 768.
    const double p = static_cast<double>(phase) - std::floor(static_cast<double>(phase));
    // For a tiny negative phase the subtraction can round to exactly 1.0; the mask turns the
    // resulting 1024 into point 0.
    return static_cast<int>(p * 1024.0) & 1023;
}
} // namespace

// --- snapshots ----------------------------------------------------------------------------------

void Command_Core::RV_Function_Store_LFO(LFO_All_Data* out, int lfo)
{
    // An invalid call leaves `out` untouched, so callers must not read it after passing a bad
    // index.
    if (out == nullptr || lfo < 0 || lfo >= kLfoCount) return;
    for (int j = 0; j < 3; ++j)
    {
        // Each LFO owns three consecutive send knobs: LFO 2 has knobs 6, 7 and 8. The amount comes
        // from the mirror and its destination from the tables.
        out->send_amount[j] = host_mirror.knob_value[3 * lfo + j];
        out->destination[j] = tables.lfo_send_destination[lfo][j];
    }
    out->type = host_mirror.control_value[5 + lfo];
    out->shape = host_mirror.control_value[10 + lfo];
    out->rate = host_mirror.control_value[15 + lfo];
    out->phase_offset = preset_store.lfo_phase_shift[lfo];
    // The copy sizes come from the arrays inside the snapshot, so each table row must be at least
    // as long as its counterpart there.
    std::memcpy(out->step, tables.lfo_step[lfo], sizeof out->step);
    std::memcpy(out->fine_step, tables.lfo_fine_step[lfo], sizeof out->fine_step);
    std::memcpy(out->pattern_length, tables.seq_pattern_length[lfo], sizeof out->pattern_length);
    std::memcpy(out->note, tables.seq_note[lfo], sizeof out->note);
    std::memcpy(out->octave, tables.seq_octave[lfo], sizeof out->octave);
    std::memcpy(out->step_flag, tables.seq_flag[lfo], sizeof out->step_flag);
    std::memcpy(out->velocity, tables.seq_velocity[lfo], sizeof out->velocity);
    out->current_key = modulation.sequence_key[lfo];
    std::memcpy(out->key_pattern, preset_store.seq_key_pattern[lfo], sizeof out->key_pattern);
}

void Command_Core::RV_Function_Retrieve_LFO(const LFO_All_Data* in, int lfo)
{
    // Exact counterpart of RV_Function_Store_LFO: a field added to one must be added to the other,
    // or an exchange loses it. This writes stored values without notifying the editor or the host;
    // Exchange_LFOs does that afterwards.
    if (in == nullptr || lfo < 0 || lfo >= kLfoCount) return;
    for (int j = 0; j < 3; ++j)
    {
        host_mirror.knob_value[3 * lfo + j] = in->send_amount[j];
        tables.lfo_send_destination[lfo][j] = in->destination[j];
    }
    host_mirror.control_value[5 + lfo] = in->type;
    host_mirror.control_value[10 + lfo] = in->shape;
    host_mirror.control_value[15 + lfo] = in->rate;
    preset_store.lfo_phase_shift[lfo] = in->phase_offset;
    std::memcpy(tables.lfo_step[lfo], in->step, sizeof in->step);
    std::memcpy(tables.lfo_fine_step[lfo], in->fine_step, sizeof in->fine_step);
    std::memcpy(tables.seq_pattern_length[lfo], in->pattern_length, sizeof in->pattern_length);
    std::memcpy(tables.seq_note[lfo], in->note, sizeof in->note);
    std::memcpy(tables.seq_octave[lfo], in->octave, sizeof in->octave);
    std::memcpy(tables.seq_flag[lfo], in->step_flag, sizeof in->step_flag);
    std::memcpy(tables.seq_velocity[lfo], in->velocity, sizeof in->velocity);
    modulation.sequence_key[lfo] = in->current_key;
    std::memcpy(preset_store.seq_key_pattern[lfo], in->key_pattern, sizeof in->key_pattern);
}

void Command_Core::Post_LFO_Snapshot(int lfo)
{
    // Snapshots come from a limited pool, and take() yields null when none is free.
    LFO_All_Data* snapshot = lfo_snapshots.take();
    if (snapshot == nullptr)
    {
        // The request is remembered instead of waited for. RV_Update_LFO_Light_State_STRAIGHT
        // repeats it for whichever LFO is shown by then, so several missed requests merge into
        // one.
        lfo_snapshot_pending = true;
        return;
    }
    lfo_snapshot_pending = false;
    RV_Function_Store_LFO(snapshot, lfo);
    // The snapshot carries the address of its pool along with it, set before the message is
    // posted.
    snapshot->pool = &lfo_snapshots;
    poster.POST(true, cmd::LfoSnapshot, 0, 0, 0, 0, 0, 0, 0, lfo, 0, 0, snapshot, nullptr, nullptr);
}

void Command_Core::switch_to_lfo(int lfo)
{
    if (lfo < 0 || lfo >= kLfoCount) return;
    // shown_lfo has to change before the lights are recomputed, because the refresh reads it to
    // decide which light is fully lit. The messages below go out even for the LFO already shown,
    // which is how changed contents reach the editor.
    if (lfo != shown_lfo)
    {
        shown_lfo = lfo;
        RV_Update_LFO_Light_State_STRAIGHT();
    }
    Post_LFO_Snapshot(lfo);
    tables.send_new_lfo_frame_to_gui(lfo);
    poster.post_index(cmd::ShownLfo, 0, shown_lfo);
    refresh_all_destination();
}

void Command_Core::Push_Control_To_Host(int c)
{
    if (c < 0 || c >= kControlCount) return;
    // A control may have no host parameter, marked by a negative index. That test comes first
    // because the cast to size_t would turn a negative number into a huge one.
    const int index = oc_param[c];
    std::vector<VARN_HOST_PARAM*>* params = host_mirror.host_params;
    if (index < 0 || params == nullptr || static_cast<size_t>(index) >= params->size()) return;
    // An empty slot in the parameter list is skipped.
    if (VARN_HOST_PARAM* record = (*params)[static_cast<size_t>(index)])
        host_mirror.HOST_PARAM_update_parameter_value_from_engine(record, index);
}

int Command_Core::RV_Function_Find_First_Free_LFO() const
{
    // Free means that all three sends have destination 0 and the shape is not the note sequencer,
    // which counts as in use even without sends. Send amounts play no part. The lowest free index
    // wins, and -1 says there is none.
    for (int i = 0; i < kLfoCount; ++i)
    {
        const int32_t* d = tables.lfo_send_destination[i];
        if (d[0] == 0 && d[1] == 0 && d[2] == 0 && plain_shape(host_mirror.control_value[10 + i]) <= 16) return i;
    }
    return -1;
}

// --- light presses, drags and exchanges ------------------------------------------------------------

void Command_Core::Command_571_Show_LFO(COMMAND_POST* post)
{
    // Clamping keeps the index within what switch_to_lfo accepts: a request for 9 shows LFO 4
    // instead of being ignored.
    switch_to_lfo(std::min(4, std::max(0, post->i1)));
}

void Command_Core::Command_591_592_Reset_Light_Drag(COMMAND_POST* post)
{
    if (current_page == 3) return;
    // Pressing a light forgets the earlier drag of its own kind; LFO and envelope drags are kept
    // in separate pairs.
    if (post->code == cmd::PressLfoLight)
        modulation.lfo_drag_source = modulation.lfo_drag_target = -1;
    else
        modulation.envelope_drag_source = modulation.envelope_drag_target = -1;
}

void Command_Core::Command_593_596_Light_Drag(COMMAND_POST* post)
{
    if (current_page == 3) return;
    switch (post->code)
    {
    case cmd::DragLfoLight:
        modulation.lfo_drag_source = post->i1;
        // A new drag clears the old target, so releasing it before a target is reported exchanges
        // nothing.
        modulation.lfo_drag_target = -1;
        poster.post_index(cmd::LightDragMark, 0, 1);
        break;
    case cmd::DragEnvelopeLight:
        modulation.envelope_drag_source = post->i1;
        modulation.envelope_drag_target = -1;
        poster.post_index(cmd::LightDragMark, 0, 1);
        break;
    case cmd::LfoLightDragTarget:
        // Indices are stored as they arrive; Command_597_598_Exchange_Lights checks their range
        // before using them.
        modulation.lfo_drag_target = post->i1;
        break;
    default:
        modulation.envelope_drag_target = post->i1;
        break;
    }
}

void Command_Core::Exchange_LFOs(int a, int b)
{
    // Both indices must be valid, as the callers ensure: for an index of 5 the send knobs would
    // start at 15, which belongs to the envelopes.
    LFO_All_Data first;
    LFO_All_Data second;
    // Both copies are taken before either LFO is written; otherwise the second store would read
    // data already overwritten by the first.
    RV_Function_Store_LFO(&first, a);
    RV_Function_Store_LFO(&second, b);
    RV_Function_Retrieve_LFO(&first, b);
    RV_Function_Retrieve_LFO(&second, a);
    // Runs once both LFOs hold their new data, since the rebuilt frames depend on the steps just
    // written.
    for (const int lfo : {a, b})
    {
        // Both play their new steps at once, shown or not.
        for (int slot = 11; slot <= 16; ++slot)
            tables.Init_Frame_To_Basic_Shape(1.0f, &tables.lfo_shape_bank[lfo][slot],
                                             Engine_Tables::lfo_slot_shape_type(slot), lfo);
        // Retrieve wrote the mirror array directly, so the same value is passed through set_knob
        // here, as for other knob changes.
        for (int j = 0; j < 3; ++j)
            host_mirror.set_knob(true, 3 * lfo + j, host_mirror.knob_value[3 * lfo + j]);
        for (const int c : {5 + lfo, 10 + lfo, 15 + lfo})
        {
            update_OC_to_GUI(c);
            Push_Control_To_Host(c);
        }
    }
}

void Command_Core::Command_597_598_Exchange_Lights(COMMAND_POST* post)
{
    if (current_page == 3) return;
    if (post->code == cmd::ExchangeLfos)
    {
        const int s = modulation.lfo_drag_source;
        const int t = modulation.lfo_drag_target;
        // A missing target is still -1 and fails this test, as does dropping a light on itself.
        if (s >= 0 && s < kLfoCount && t >= 0 && t < kLfoCount && s != t)
        {
            Exchange_LFOs(s, t);
            // The view follows the dragged LFO to its new place: after dragging 0 onto 2, LFO 2 is
            // shown with the former contents of 0.
            switch_to_lfo(t);
        }
        // Cleared whether or not an exchange took place, so a later command cannot reuse the pair.
        // The posted 0 takes back the mark set when the drag began.
        modulation.lfo_drag_source = modulation.lfo_drag_target = -1;
        poster.post_index(cmd::LightDragMark, 0, 0);
        return;
    }

    const int s = modulation.envelope_drag_source;
    const int t = modulation.envelope_drag_target;
    if (s >= 0 && s < 3 && t >= 0 && t < 3 && s != t)
    {
        // Envelopes have no snapshot record and are swapped value by value: one control at 44 + e,
        // three send knobs at 15 + 3e and six more knobs at 38 + 6e. Envelope 1 therefore owns
        // control 45 and knobs 18-20 and 44-49.
        std::swap(host_mirror.control_value[44 + s], host_mirror.control_value[44 + t]);
        for (int j = 0; j < 3; ++j)
        {
            std::swap(host_mirror.knob_value[15 + 3 * s + j], host_mirror.knob_value[15 + 3 * t + j]);
            std::swap(tables.envelope_send_destination[s][j], tables.envelope_send_destination[t][j]);
        }
        for (int j = 0; j < 6; ++j)
            std::swap(host_mirror.knob_value[38 + 6 * s + j], host_mirror.knob_value[38 + 6 * t + j]);
        // Both envelopes are announced after all swaps are done, so no partly exchanged state is
        // passed on.
        for (const int e : {s, t})
        {
            for (int j = 0; j < 3; ++j)
                host_mirror.set_knob(true, 15 + 3 * e + j, host_mirror.knob_value[15 + 3 * e + j]);
            for (int j = 0; j < 6; ++j)
                host_mirror.set_knob(true, 38 + 6 * e + j, host_mirror.knob_value[38 + 6 * e + j]);
            update_OC_to_GUI(44 + e);
            Push_Control_To_Host(44 + e);
        }
        if (t != shown_envelope)
        {
            shown_envelope = t;
            RV_Update_LFO_Light_State_STRAIGHT();
        }
        poster.post_index(cmd::ShownEnvelope, 0, shown_envelope);
        refresh_all_destination();
    }
    modulation.envelope_drag_source = modulation.envelope_drag_target = -1;
    poster.post_index(cmd::LightDragMark, 0, 0);
}

// --- clean-up and compaction -----------------------------------------------------------------------

void Command_Core::Command_648_649_Clean_Up_Sends(COMMAND_POST* post)
{
    // The clean-up comes first so that `used` judges the sends as it leaves them.
    host_mirror.RV_Function_Clean_Up_Sends();
    if (post->code == cmd::CleanUpAndReorderSends)
    {
        // Exact opposite of the test in RV_Function_Find_First_Free_LFO; the two must stay in
        // step, or a slot could count as both free and used.
        auto used = [this](int i)
        {
            const int32_t* d = tables.lfo_send_destination[i];
            return d[0] != 0 || d[1] != 0 || d[2] != 0 ||
                   plain_shape(host_mirror.control_value[10 + i]) == kNoteSequencerShape;
        };
        // Bubble passes: at most one pass per LFO moves every used LFO as far up as it goes.
        for (int pass = 0; pass < kLfoCount; ++pass)
        {
            // With LFOs 1 and 3 in use, the first pass moves them to 0 and 2, the second to 0 and
            // 1, and the third finds nothing to move. Used LFOs never swap with each other, so
            // their order is kept.
            bool moved = false;
            for (int i = 0; i + 1 < kLfoCount; ++i)
                if (!used(i) && used(i + 1))
                {
                    Exchange_LFOs(i, i + 1);
                    moved = true;
                }
            if (!moved) break;
        }
    }
    // LFO 0 is shown after either command, since its contents may have come from another slot.
    switch_to_lfo(0);
}

// --- the knob recorder --------------------------------------------------------------------------

void Command_Core::Command_599_Record_LFO(COMMAND_POST*)
{
    // A finished conversion resets this index to -1, so repeating the command without a new knob
    // movement ends in the message below.
    const int param = host_mirror.last_host_index;
    if (param < 0 || param >= kHostParamCount)
    {
        poster.post_index(cmd::NoKnobActivity, 0, 1);
        return;
    }
    const int lfo = RV_Function_Find_First_Free_LFO();
    if (lfo < 0)
    {
        poster.post_index(cmd::NoFreeLfo, 0, 1);
        return;
    }
    RV_Function_Assign_Recorded_LFO_Messages_perform(lfo);
    // The conversion returns early for a flat take without changing the view; this call shows the
    // LFO in that case too.
    switch_to_lfo(lfo);
}

void Command_Core::RV_Function_Assign_Recorded_LFO_Messages_perform(int lfo)
{
    const int param = host_mirror.last_host_index;
    if (lfo < 0 || lfo >= kLfoCount || param < 0 || param >= kHostParamCount) return;

    // A take still in progress while notes play off the host's timeline is closed first.
    if (voice_engine.sound_active && block_state.free_running_flag) ++block_state.recorder_gesture_number;
    // The take to convert bears the number before the current one: with the counter at 8, slots
    // marked 7 belong to it. Raising the counter above turns a running take into that previous
    // one.
    const float take = static_cast<float>(block_state.recorder_gesture_number - 1);

    float curve[kFrameSize];
    bool filled[kFrameSize];
    double synced = 0.0;
    int slots = 0;
    for (int k = 0; k < kFrameSize; ++k)
    {
        filled[k] = block_state.recorder_gesture[k] == take;
        // The -0.5 is a placeholder for empty slots; `filled` decides what gets interpolated. If
        // no slot is filled, clamping turns the whole curve into 0 and the range test ends the
        // conversion.
        curve[k] = filled[k] ? block_state.recorder_value[k] : -0.5f;
        if (filled[k])
        {
            synced += block_state.recorder_in_step[k];
            ++slots;
        }
    }
    // The extra 1 prevents a division by zero. It also lowers the average slightly: three slots
    // holding 1 give 0.75, and a single one gives 0.5, which still passes the test for the type
    // below.
    const double sync_average = synced / (1.0 + slots);

    // Empty slots take the straight line between the nearest filled slots around the circle.
    if (slots > 0)
    {
        // At least one filled slot is known to exist here, so this search and the one for `b` both
        // end.
        int first = 0;
        while (!filled[first])
            ++first;
        int a = first;
        do
        {
            // With a single filled slot, `b` comes back round to `a` and every other slot takes
            // its value, giving a flat curve.
            int b = (a + 1) % kFrameSize;
            int gap = 1;
            while (!filled[b])
            {
                b = (b + 1) % kFrameSize;
                ++gap;
            }
            const bool wraps = b <= a;
            // Filled slots 10 at 0.2 and 14 at 0.6 have a gap of 4, so slot 12 gets 0.2 + 0.4 * 2
            // / 4 = 0.4.
            for (int g = 1; g < gap; ++g)
            {
                const int k = (a + g) % kFrameSize;
                float v = curve[a] + (curve[b] - curve[a]) * static_cast<float>(g) / static_cast<float>(gap);
                if (wraps && v < 0.0f) v = 0.0f;
                curve[k] = v;
            }
            a = b;
        } while (a != first);
    }

    // The limits start crossed so that the clamped values themselves set both.
    float low = 1.0f;
    float high = 0.0f;
    for (float& v : curve)
    {
        v = clamp01(v);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // The LFO has not been written yet at this point, which is why a flat take can still leave it
    // alone.
    const float range = high - low;
    if (!(range > 0.0f)) return; // no movement: the LFO stays as it is

    // Destination 0 means no send, so the search starts at 1 and a parameter without an entry
    // stays at 0.
    int destination = 0;
    for (int d = 1; d < Engine_Tables::kDestinationCount; ++d)
        if (destination_param[d] == param)
        {
            destination = d;
            break;
        }
    tables.lfo_send_destination[lfo][0] = destination;

    for (int k = 0; k < kFrameSize; ++k)
    {
        float v = curve[k];
        // The take is stretched to the full range, and its real depth goes into the send knob
        // instead. For a take from 0.2 to 0.6, the value 0.5 becomes 0.75 and is stored as step
        // 0.5 on the -1..1 scale.
        if (range < 1.0f) v = (v - low) / range;
        tables.lfo_fine_step[lfo][k * Engine_Tables::kLfoFineStepCount / kFrameSize] = (v - 0.5f) * 2.0f;
    }

    // plain_shape turns this into 16.5 and so index 16; the middle of the band keeps rounding from
    // tipping it into a neighbour.
    host_mirror.control_value[10 + lfo] = 0.9166667f; // STEP SEQUENCER FINE
    host_mirror.control_value[15 + lfo] = 0.7386364f; // 1 BAR
    host_mirror.control_value[5 + lfo] = sync_average >= 0.5 ? 0.125f : 0.375f;
    for (const int c : {10 + lfo, 15 + lfo, 5 + lfo})
    {
        update_OC_to_GUI(c);
        Push_Control_To_Host(c);
    }

    // A send knob is neutral at 0.5, so half the range is added to it: a take from 0.2 to 0.6
    // gives 0.7, a full-range take 1.0.
    host_mirror.set_knob(true, 3 * lfo, 0.5f + range / 2.0f);
    poster.post_value(cmd::KnobValue, 3 * lfo, host_mirror.knob_value[3 * lfo], 3 * lfo);

    // The steps now swing evenly around zero, so the recorded knob is placed at the middle of the
    // take, 0.4 in the same example. A parameter without a destination knob is left where it is.
    const int knob = host_mirror.host_to_knob[param];
    if (knob >= 0 && knob < kKnobCount && knob_is_destination[knob])
        host_mirror.set_knob(true, knob, (low + high) / 2.0f);

    // Nothing recorded is left to turn into an LFO; the recorder sees no change from it.
    host_mirror.last_host_index = -1;
    block_state.recorder_previous_index = -1;
    // Comes after every write, because the snapshot posted from here reads the stored values.
    switch_to_lfo(lfo);
}

// --- selector light levels ------------------------------------------------------------------------

void Command_Core::RV_Update_LFO_Light_State_STRAIGHT()
{
    // Layout of the levels: 0-4 the LFOs, 5-7 the envelopes, 8-17 the two waveform rows, 18-20 the
    // filter bands, 21 and 22 two switches.
    float* level = selector_light_target;
    const int mode = get_view_mode();
    // In the other view modes the lights follow the set values without modulation.
    const bool live = mode == 0 || mode == 1 || mode == 3;
    auto with_mod = [live](float value, float mod) { return live ? value + mod : value; };

    // Waveform positions of OSC 2 (lights 8-12) and OSC 3 (13-17).
    const float wave2 = with_mod(host_mirror.control_value[35], modulation.destination_record[39].mod[0]);
    const float wave3 = with_mod(host_mirror.control_value[39], modulation.destination_record[44].mod[0]);
    auto position = [](float x)
    {
        // Five bands of 0.2 each: 0.5 lands on position 2. Negative sums and NaN fall to 0, and
        // modulation beyond 1.0 stays at 4.
        const float scaled = x * 5.0f;
        if (!(scaled >= 1.0f)) return 0;
        return std::min(4, static_cast<int>(scaled));
    };
    for (int i = 0; i < 5; ++i)
    {
        level[8 + i] = position(wave2) == i ? 1.0f : 0.0f;
        level[13 + i] = position(wave3) == i ? 1.0f : 0.0f;
    }

    const float filter = with_mod(host_mirror.control_value[50], modulation.Get_Filter_Type_Modulation());
    const int band = filter < 0.33f ? 0 : (filter < 0.66f ? 1 : 2);
    for (int i = 0; i < 3; ++i)
        level[18 + i] = band == i ? 1.0f : 0.0f;

    // The two switches are crossed: control 55 drives light 21 and control 54 drives light 22.
    // Anything other than exactly 1.0 counts as off.
    level[21] = host_mirror.control_value[55] == 1.0f ? 1.0f : 0.0f;
    level[22] = host_mirror.control_value[54] == 1.0f ? 1.0f : 0.0f;

    const bool animate = voice_engine.sound_active && light_animation != 0;
    // Clamped because the number indexes the voice array; a negative shown_voice reads voice 0.
    const int voice = std::min(kVoiceCount - 1, std::max(0, voice_engine.shown_voice));
    for (int k = 0; k < kLfoCount; ++k)
    {
        // A send counts when it has a destination and its knob is off the neutral 0.5; one such
        // send is enough.
        bool active = false;
        for (int j = 0; j < 3; ++j)
            active = active || (tables.lfo_send_destination[k][j] >= 1 && host_mirror.knob_value[3 * k + j] != 0.5f);
        const int own = plain_shape(host_mirror.control_value[10 + k]);
        float v = 0.0f;
        if (active)
        {
            v = 0.18f;
            if (animate)
            {
                // Modulation may move the shape but is held at 16, so it cannot turn an ordinary
                // LFO into the note sequencer.
                int shape = own;
                if (own < kNoteSequencerShape && live)
                    shape = std::min(16, plain_shape(clamp01(host_mirror.control_value[10 + k] +
                                                             modulation.Get_LFO_Shape_Modulation(k))));
                const float phase = voice_engine.voices[voice].units[3 + k].phase.value;
                // Maps the waveform's -1..1 to a brightness of 0..1: a table value of 0.2 gives
                // 0.6.
                v = (tables.lfo_shape_bank[k][shape][phase_point(phase)] + 1.0f) / 2.0f;
            }
        }
        // The note sequencer overrides the level worked out above: full when shown, a steady 0.53
        // otherwise, with or without sends.
        if (own == kNoteSequencerShape)
            v = k == shown_lfo ? 1.0f : 0.53f;
        else if (k == shown_lfo || v >= 1.0f)
            v = 1.0f;
        level[k] = v;
        light_changed[k] = 1;
    }

    for (int e = 0; e < 3; ++e)
    {
        bool active = false;
        for (int j = 0; j < 3; ++j)
            active = active ||
                     (tables.envelope_send_destination[e][j] >= 1 && host_mirror.knob_value[15 + 3 * e + j] != 0.5f);
        float v = 0.0f;
        // An idle envelope is dark, an active one glows at 0.18, and while animated it follows its
        // output: 0.8 gives 0.6. The shown envelope is raised to full just below.
        if (active) v = animate ? 0.75f * voice_engine.voices[voice].envelopes[e].output.value : 0.18f;
        if (e == shown_envelope || v > 1.0f) v = 1.0f;
        level[5 + e] = v;
    }

    // A show that found no free snapshot is sent with the next refresh.
    if (lfo_snapshot_pending) Post_LFO_Snapshot(shown_lfo);
}
