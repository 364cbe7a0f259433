/*
 * Turns MIDI events into voice notes, sequencer restarts and host parameter changes. Notes reach
 * MIDI_Dispatch_Note directly, or in mono or sequencer mode through a press-order stack, so that
 * releasing one key can return to another. Controllers, pitch bend and channel pressure share
 * MIDI_Controller, which handles the pedal and learning before it applies learnt bindings. Both
 * default setters must run before the first event, since zero is a valid note and a valid
 * controller number.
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

#include <algorithm>
#include <cstdlib>
#include "engine/random_source.h"

namespace
{
constexpr int kOptionGlobalCoarse = 219;
constexpr int kOptionGlobalFine = 220;
constexpr int kOptionTuningControllers = 221;
constexpr int kOptionPanicOn123 = 236;
constexpr int kOptionHoldOn64 = 241;
constexpr int kControlMono = 54;
constexpr int kPitchBendHostIndex = 106;
} // namespace

void Note_Input::Render_Set_Defaults()
{
    for (int32_t& slot : note_stack)
        slot = kEmptyStackSlot;
    for (int32_t& mark : held_mark)
        mark = -1;
}

void Note_Input::MIDI_Process_Event(const uint8_t* data, int size, long offset)
{
    // Only 2- and 3-byte messages carry what is read here; longer ones are skipped unread.
    if (data == nullptr || size < 2 || size > 3) return;
    const int status = data[0];
    int type = status & 0xF0;
    const int channel = status & 0x0F;
    const int data1 = data[1] & 0x7F;
    const int data2 = size == 3 ? data[2] & 0x7F : 0;

    // A note-on with velocity 0 is MIDI's other form of note-off.
    if (type == 0x90 && data2 == 0) type = 0x80;

    if (type == 0x90 || type == 0x80)
    {
        const int note = data1;
        const bool noteOn = type == 0x90;
        const int velocity = data2;
        if (!block_state.sequencer_flag && host_mirror.control_value[kControlMono] != 1.0f)
        {
            MIDI_Dispatch_Note(note, noteOn, velocity, offset);
            return;
        }
        if (noteOn)
        {
            if (stack_count > kMaxStackedNotes - 1)
            {
                MIDI_Dispatch_Note(note, true, velocity, offset);
                return;
            }
            int slot = -1;
            // A note pressed again reuses its slot, so the stack holds no duplicates and the note
            // keeps its place in the press order.
            if (note_stack[0] == note || note_stack[0] == kEmptyStackSlot)
                slot = 0;
            else
                for (int i = 1; i < kMaxStackedNotes; ++i)
                    if (note_stack[i] == note || note_stack[i] == kEmptyStackSlot)
                    {
                        slot = i;
                        break;
                    }
            if (slot < 0)
            {
                last_stack_note = note;
                MIDI_Dispatch_Note(note, true, velocity, offset);
                return;
            }
            note_stack[slot] = note;
            note_velocity[note] = velocity;
            int occupied = 0;
            for (int i = 0; i < kMaxStackedNotes; ++i)
                if (note_stack[i] != kEmptyStackSlot) ++occupied;
            stack_count = occupied;
            if (stack_count == 1 && block_state.free_running_flag) block_state.host_position = 0.0;
            last_stack_note = note;
            MIDI_Dispatch_Note(note, true, velocity, offset);
            return;
        }

        int found = -1;
        for (int i = 0; i < kMaxStackedNotes; ++i)
            if (note_stack[i] == note)
            {
                found = i;
                break;
            }
        if (found < 0)
        {
            MIDI_Dispatch_Note(note, false, velocity, offset);
            return;
        }
        note_stack[found] = kEmptyStackSlot;
        // stack_count is still the count before the release, and the cap of 127 keeps note_stack[i
        // + 1] inside the 128 slots. With 60, 64, 67 held, releasing 64 gives packEnd 7: 67 moves
        // to slot 1 and slots 2 to 7 are empty.
        const int packEnd = std::min(stack_count + 4, 127);
        if (found < packEnd)
        {
            for (int i = found; i < packEnd; ++i)
                note_stack[i] = note_stack[i + 1];
            note_stack[packEnd] = kEmptyStackSlot;
        }
        int occupied = 0;
        int top = -1;
        for (int i = 0; i < kMaxStackedNotes; ++i)
            if (note_stack[i] != kEmptyStackSlot)
            {
                ++occupied;
                top = note_stack[i];
            }
        stack_count = occupied;
        if (occupied == 0)
        {
            MIDI_Dispatch_Note(note, false, velocity, offset);
            return;
        }
        // Releasing a key other than the last one started changes nothing. With 60 then 64 held,
        // releasing 64 leaves 60 on top, so 60 is started again at its stored velocity.
        if (top == last_stack_note) return;
        MIDI_Dispatch_Note(top, true, note_velocity[top & 127], offset);
        last_stack_note = top;
        return;
    }

    // Pitch bend uses only its high 7 bits, so it has the 0..127 range of a controller; ids 128
    // and 129 keep bend and pressure clear of real controller numbers.
    if (type == 0xB0)
        MIDI_Controller(data1, channel, data2, true, offset);
    else if (type == 0xD0)
        MIDI_Controller(kLearnChannelPressure, channel, data1, false, offset);
    else if (type == 0xE0)
        MIDI_Controller(kLearnPitchBend, channel, data2, false, offset);
}

void Note_Input::MIDI_Dispatch_Note(int note, bool noteOn, int velocity, long offset)
{
    note &= 127;
    // While hold is on, a release is only marked, and MIDI_Release_Held_Notes sends it later.
    // Returning here also leaves held_note and the sequencers as they are.
    if (!noteOn && hold_on)
    {
        held_mark[note] = 1;
        return;
    }
    if (noteOn)
    {
        modulation.held_note = note;
        last_received_note = note;
        if (note != 0) modulation.sequence_key[std::clamp(command_core.shown_lfo, 0, 4)] = note;
        // The clocks restart on a note-on whether the sequencer is on or off. An event at sample
        // 10 gives -11, one sample more than the -10 of MIDI_Stop_Sequenced.
        MIDI_Restart_Sequencers(-(static_cast<int64_t>(offset) + 1));
    }
    else if (block_state.sequencer_flag)
        MIDI_Stop_Sequenced(offset);
    if (!block_state.sequencer_flag) voice_engine.processMIDI_Notes(note, noteOn ? 144 : 128, velocity, offset, -1);
}

void Note_Input::MIDI_Restart_Sequencers(int64_t position)
{
    for (int k = 0; k < 5; ++k)
    {
        modulation.seq_position[k] = position;
        modulation.seq_step[k] = 0;
        modulation.seq_on_offset[k] = 0;
        modulation.seq_off_offset[k] = 0;
    }
}

void Note_Input::MIDI_Stop_Sequenced(long offset)
{
    modulation.held_note = -1;
    voice_engine.Nice_Force_Stop_All_Voice();
    MIDI_Restart_Sequencers(-static_cast<int64_t>(offset));
}

// Calls the voices directly, because MIDI_Dispatch_Note would only mark the notes again if hold_on
// were still set. Clearing all marks at the end keeps a later call from releasing the same notes
// twice.
void Note_Input::MIDI_Release_Held_Notes(long offset)
{
    for (int note = 0; note < 128; ++note)
        if (held_mark[note] == 1)
        {
            if (block_state.sequencer_flag)
                MIDI_Stop_Sequenced(offset);
            else
                voice_engine.processMIDI_Notes(note, 128, 0, offset, -1);
        }
    for (int32_t& mark : held_mark)
        mark = -1;
}

void Note_Input::MIDI_Apply_Learned(int hostIndex, float value, long offset)
{
    if (offset == 0)
    {
        host_mirror.my_setParameter_from_HOST(hostIndex, value);
        return;
    }
    // The array has 512 slots but the count stops at 511. From then on each new change overwrites
    // slot 511, which keeps the write in bounds.
    const int64_t slot = std::clamp<int64_t>(scheduled_change_count, 0, kMaxScheduledChanges);
    scheduled_changes[slot] = {hostIndex, static_cast<int64_t>(offset), value};
    scheduled_change_count = std::min(slot + 1, kMaxScheduledChanges);
}

void Note_Input::MIDI_Controller(int id, int channel, int value, bool isControlChange, long offset)
{
    if (isControlChange && id == 123 && settings.options[kOptionPanicOn123].on)
        voice_engine.Nice_Force_Stop_All_Voice();

    if (isControlChange && id == 64 && settings.options[kOptionHoldOn64].on)
    {
        // Values from 64 up mean pedal down. Testing hold_on as well makes only a change of state
        // act, so a stream of equal values does not repeat the release or the light post.
        if (value < 64 && hold_on)
        {
            hold_on = false;
            MIDI_Release_Held_Notes(offset);
            poster.POST(false, cmd::HoldLight, 0, 0.0, 0.0, 0.0, 0.0f, 0.0f, 0.0f, 0, 0, 0, nullptr, nullptr, nullptr);
        }
        else if (value >= 64 && !hold_on)
        {
            hold_on = true;
            poster.POST(false, cmd::HoldLight, 0, 0.0, 0.0, 0.0, 0.0f, 0.0f, 0.0f, 1, 0, 0, nullptr, nullptr, nullptr);
        }
    }

    // For coarse tune, 127 needs its own case: 127 * 24 / 128 - 12 is 11 in integer division, and
    // only the explicit value reaches 12. Fine tune at 100 gives 10000 / 127 - 50 = 28.
    if (isControlChange && settings.options[kOptionTuningControllers].on)
    {
        if (id == 69)
            settings.options[kOptionGlobalFine].int_value = value == 0     ? -50
                                                            : value == 127 ? 50
                                                            : value == 64  ? 0
                                                                           : value * 100 / 127 - 50;
        else if (id == 68)
            settings.options[kOptionGlobalCoarse].int_value = value == 0     ? -12
                                                              : value == 127 ? 12
                                                              : value == 64  ? 0
                                                                             : value * 24 / 128 - 12;
    }

    if (learn_state == 1)
    {
        if (learn_param >= 0 && learn_param < kHostParamCount)
        {
            // A parameter that already has a controller keeps it, and learning stays armed. A new
            // binding already takes effect in the loop below, with this same event.
            if (param_controller[learn_param] == -1)
            {
                param_controller[learn_param] = id;
                param_channel[learn_param] = channel;
                param_range_low[learn_param] = 0.0f;
                param_range_high[learn_param] = 1.0f;
                learn_state = 2;
                command_core.send_midi_screen_info();
            }
        }
        else if (learn_param < 0 && command_core.modifier_ctrl && command_core.modifier_shift)
            MIDI_Random_Binding(id, channel);
    }

    const float x = static_cast<float>(value) / 127.0f;
    // 64 / 127 is about 0.504, so a wheel at rest would sit slightly off centre; y makes it
    // exactly 0.5.
    const float y = value == 64 ? 0.5f : x;
    for (int index = 0; index < kHostParamCount; ++index)
    {
        if (param_controller[index] != id || param_channel[index] != channel) continue;
        const float lo = param_range_low[index];
        const float hi = param_range_high[index];
        float mapped;
        // Two straight pieces meet at 0.5, so the centre stays put for uneven ranges. With lo 0.2
        // and hi 0.7, value 64 gives 0.5 here, while the single line below would give about 0.452.
        if (id == kLearnPitchBend || index == kPitchBendHostIndex)
            mapped = y <= 0.5f ? lo + (0.5f - lo) * 2.0f * y : 0.5f + (hi - 0.5f) * 2.0f * (y - 0.5f);
        else
            mapped = lo + (hi - lo) * x;
        MIDI_Apply_Learned(index, mapped, offset);
    }
}

// Binds one controller to nine host parameters, three for each of LFO rows 2 to 4, and draws new
// destinations and settings for those rows. Leaving learn state 1 keeps the next event from
// drawing again.
void Note_Input::MIDI_Random_Binding(int id, int channel)
{
    voice_engine.random_generator.seed(static_cast<uint32_t>(seed_clock()));
    auto on = [this](int control) { return host_mirror.control_value[control] == 1.0f; };
    for (int i = 2; i <= 4; ++i)
    {
        host_mirror.control_value[10 + i] = static_cast<float>(voice_engine.random_generator.next() % 10) / 18.0f;
        host_mirror.control_value[15 + i] = static_cast<float>(voice_engine.random_generator.next() % 18 + 14) / 44.0f;
        host_mirror.control_value[5 + i] = static_cast<float>(voice_engine.random_generator.next() % 3) * 0.25f;
        for (int k = 0; k < 3; ++k)
        {
            int d = 0;
            do
                d = voice_engine.random_generator.next() % 88;
            while (d == 0 || d == 31 || d == 32 || d == 33 || d == 34 || d == 73);
            if ((d >= 22 && d <= 31 && !on(24)) || (d >= 35 && d <= 38 && !on(33)) || (d >= 40 && d <= 43 && !on(37)) ||
                (d >= 79 && d <= 81 && !on(52)) || (d >= 82 && d <= 84 && !on(51)))
                d = 0;
            tables.lfo_send_destination[i][k] = d;
            const int hostIndex = 7 * i + 3 + k;
            param_controller[hostIndex] = id;
            param_channel[hostIndex] = channel;
            param_range_low[hostIndex] = 0.5f;
            // The result spans 0 to just under 1, so it can lie below the low end of 0.5; the
            // parameter then falls as the controller rises.
            param_range_high[hostIndex] =
                static_cast<float>(voice_engine.random_generator.next() & 0x7FFF) * (1.0f / 16384.0f) * 0.4999f;
            learn_state = 5;
        }
    }
}

void Note_Input::MIDI_After_Events()
{
    // The request is used once: clearing it below keeps the next block from releasing notes held
    // since.
    if (!hold_release_request) return;
    // At offset 0 the sequencer clocks restart at 0.
    MIDI_Release_Held_Notes(0);
    hold_release_request = false;
}

void Note_Input::MIDI_Learn_Set_Defaults()
{
    for (int p = 0; p < kHostParamCount; ++p)
    {
        param_controller[p] = -1;
        param_channel[p] = 0;
        param_range_low[p] = 0.0f;
        param_range_high[p] = 1.0f;
    }
}
