/*
 * Turns a modulation destination code into the record that a send writes to, and keeps ring
 * buffers of the modulated values for display. A sender asks Destination_Target for the record,
 * skips the send when it gets null, calls Destination_Activate to bring the record to its neutral
 * state and then applies its own modulation. The trace functions share trace_written,
 * trace_advance and the positions: Trace_Write sums the sends of one pass into the same entries,
 * and IP_Advance_Traces has to run after those writes to move the positions on and open the next
 * pass.
 */
#include "engine/commands/command_core.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"

#include <algorithm>
#include <cmath>

namespace
{
// A voice destination has a record in each voice, while an engine destination has a single record
// in destination_record, indexed by its code.
constexpr Modulation::Destination_Kind V = Modulation::kDestinationVoice;
constexpr Modulation::Destination_Kind E = Modulation::kDestinationEngine;
// Trace slot of a control: C(16) gives 116. The 100 has to agree with kTraceControlSlot0, which
// Trace_Write and Trace_Position use to tell control slots from knob slots.
constexpr int16_t C(int control)
{
    return static_cast<int16_t>(100 + control);
}
} // namespace

// Record kind, ramp group, condition and trace slot of each destination code.
const Modulation::Destination_Info Modulation::destination_info[Engine_Tables::kDestinationCount] = {
    {Modulation::kDestinationNone, 0, Modulation::kConditionNone, -1}, // 0 "NA"
    {E, 7, Modulation::kConditionNone, 24},                            // 1 "LFO SPEEDER"
    {E, 7, Modulation::kConditionNone, C(16)},                         // 2 "LFO B RATE"
    {E, 7, Modulation::kConditionNone, C(11)},                         // 3 "LFO B SHAPE"
    {V, 7, Modulation::kConditionNone, 3},                             // 4 "LFO B SEND 1"
    {V, 7, Modulation::kConditionNone, 4},
    {V, 7, Modulation::kConditionNone, 5},
    {E, 7, Modulation::kConditionNone, C(17)}, // 7 "LFO C RATE"
    {E, 7, Modulation::kConditionNone, C(12)},
    {V, 7, Modulation::kConditionNone, 6}, // 9 "LFO C SEND 1"
    {V, 7, Modulation::kConditionNone, 7},
    {V, 7, Modulation::kConditionNone, 8},
    {E, 7, Modulation::kConditionNone, C(18)}, // 12 "LFO D RATE"
    {E, 7, Modulation::kConditionNone, C(13)},
    {V, 7, Modulation::kConditionNone, 9}, // 14 "LFO D SEND 1"
    {V, 7, Modulation::kConditionNone, 10},
    {V, 7, Modulation::kConditionNone, 11},
    {E, 7, Modulation::kConditionNone, C(19)}, // 17 "LFO E RATE"
    {E, 7, Modulation::kConditionNone, C(14)},
    {V, 7, Modulation::kConditionNone, 12}, // 19 "LFO E SEND 1"
    {V, 7, Modulation::kConditionNone, 13},
    {V, 7, Modulation::kConditionNone, 14},
    {V, 2, Modulation::kConditionOsc1, 25},    // 22 "OSC1 LEVEL"
    {V, 2, Modulation::kConditionOsc1, 26},    // 23 "OSC1 COARSE"
    {E, 7, Modulation::kConditionNone, C(25)}, // 24 "OSC1 FINE"
    {V, 2, Modulation::kConditionOsc1, 27},    // 25 "OSC1 PAN"
    {V, 2, Modulation::kConditionOsc1, C(27)}, // 26 "OSC1 FRAME"
    {V, 1, Modulation::kConditionOsc1, 28},    // 27 "OSC1 FRAME START"
    {E, 7, Modulation::kConditionNone, C(28)}, // 28 "OSC1 FRAME EFFECT"
    {V, 2, Modulation::kConditionOsc1, 29},    // 29 "OSC1 EFFECT P."
    {E, 7, Modulation::kConditionNone, C(29)}, // 30 "OSC1 FRAME DRAW"
    {E, 7, Modulation::kConditionNone, 30},    // 31 "DRAW SIZE"
    {E, 7, Modulation::kConditionNone, -1},    // 32 "DRAW X"
    {E, 7, Modulation::kConditionNone, -1},    // 33 "DRAW Y"
    {E, 7, Modulation::kConditionNone, -1},    // 34 "DRAW PRESSURE"
    {V, 3, Modulation::kConditionOsc2, 31},    // 35 "OSC2 LEVEL"
    {V, 3, Modulation::kConditionOsc2, 32},    // 36 "OSC2 COARSE"
    {E, 7, Modulation::kConditionNone, C(34)}, // 37 "OSC2 FINE"
    {V, 3, Modulation::kConditionOsc2, 33},    // 38 "OSC2 PAN"
    {E, 7, Modulation::kConditionNone, C(35)}, // 39 "OSC2 WAVEFORM"
    {V, 4, Modulation::kConditionOsc3, 34},    // 40 "OSC3 LEVEL"
    {V, 4, Modulation::kConditionOsc3, 35},    // 41 "OSC3 COARSE"
    {E, 7, Modulation::kConditionNone, C(38)}, // 42 "OSC3 FINE"
    {V, 4, Modulation::kConditionOsc3, 36},    // 43 "OSC3 PAN"
    {E, 7, Modulation::kConditionNone, C(39)}, // 44 "OSC3 WAVEFORM"
    {V, 4, Modulation::kConditionNone, 37},    // 45 "OSC23 MIX"
    {E, 7, Modulation::kConditionNone, 38},    // 46 "ENV A ATTACK"
    {E, 7, Modulation::kConditionNone, 39},
    {E, 7, Modulation::kConditionNone, 40},
    {E, 7, Modulation::kConditionNone, 41},
    {E, 7, Modulation::kConditionNone, 42},
    {E, 7, Modulation::kConditionNone, 43}, // 51 "ENV A VELOCITY"
    {V, 7, Modulation::kConditionNone, 15}, // 52 "ENV A SEND 1"
    {V, 7, Modulation::kConditionNone, 16},
    {V, 7, Modulation::kConditionNone, 17},
    {E, 7, Modulation::kConditionNone, 44}, // 55 "ENV B ATTACK"
    {E, 7, Modulation::kConditionNone, 45},
    {E, 7, Modulation::kConditionNone, 46},
    {E, 7, Modulation::kConditionNone, 47},
    {E, 7, Modulation::kConditionNone, 48},
    {E, 7, Modulation::kConditionNone, 49},
    {V, 7, Modulation::kConditionNone, 18}, // 61 "ENV B SEND 1"
    {V, 7, Modulation::kConditionNone, 19},
    {V, 7, Modulation::kConditionNone, 20},
    {E, 7, Modulation::kConditionNone, 50}, // 64 "ENV C ATTACK"
    {E, 7, Modulation::kConditionNone, 51},
    {E, 7, Modulation::kConditionNone, 52},
    {E, 7, Modulation::kConditionNone, 53},
    {E, 7, Modulation::kConditionNone, 54},
    {E, 7, Modulation::kConditionNone, 55},
    {V, 7, Modulation::kConditionNone, 21}, // 70 "ENV C SEND 1"
    {V, 7, Modulation::kConditionNone, 22},
    {V, 7, Modulation::kConditionNone, 23},
    {V, 7, Modulation::kConditionNone, -1},        // 73 "AMP."
    {V, 5, Modulation::kConditionNone, 57},        // 74 "SYNC MIX"
    {V, 6, Modulation::kConditionNone, 58},        // 75 "CUTOFF"
    {V, 6, Modulation::kConditionNone, 59},        // 76 "RESONANCE"
    {E, 7, Modulation::kConditionNone, C(50)},     // 77 "FILTER TYPE"
    {E, 7, Modulation::kConditionNone, 60},        // 78 "TUBE LEVEL"
    {E, 7, Modulation::kConditionMultiEffect, 65}, // 79 "MFX.DRY/WET"
    {E, 7, Modulation::kConditionMultiEffect, 67}, // 80 "MFX.POS"
    {E, 7, Modulation::kConditionMultiEffect, 68}, // 81 "MFX.DW"
    {E, 7, Modulation::kConditionDelay, 61},       // 82 "DELAY DRY/WET"
    {E, 7, Modulation::kConditionDelay, 63},       // 83 "DELAY TIME"
    {E, 7, Modulation::kConditionDelay, 64},       // 84 "DELAY FEED"
    {E, 7, Modulation::kConditionReverb, 69},      // 85 "REVERB DRY/WET"
    {E, 7, Modulation::kConditionReverb, 71},      // 86 "REVERB COLOR"
    {E, 7, Modulation::kConditionNone, 72},        // 87 "EFFECTS DRY/WET"
    {E, 7, Modulation::kConditionNone, 73},        // 88 "PORTAMENTO"
    {E, 7, Modulation::kConditionNone, 74},        // 89 "PITCH BEND"
    {E, 7, Modulation::kConditionNone, 75},        // 90 "MASTER LEVEL"
};

// Null is a normal answer, not an error: it is returned for code 0, for a voice number out of
// range, for a section that is switched off, and for an engine-level record when the voice is not
// the shown one. Callers must test for it before activating or writing.
Internal_Parameter* Modulation::Destination_Target(int voice, int code)
{
    code = Sanitize_Destination(code);
    if (code == 0 || voice < 0 || voice >= kVoiceCount) return nullptr;
    const Destination_Info& info = Modulation::destination_info[code];

    // The switches are compared with exactly 1.0, so any other value counts as off. An
    // oscillator's records stay reachable while sync is in use even when its own switch is off.
    switch (info.condition)
    {
    case kConditionOsc1:
        if (!(host_mirror.control_value[24] == 1.0f || sync_in_use)) return nullptr;
        break;
    case kConditionOsc2:
        if (!(host_mirror.control_value[33] == 1.0f || sync_in_use)) return nullptr;
        break;
    case kConditionOsc3:
        if (!(host_mirror.control_value[37] == 1.0f || sync_in_use)) return nullptr;
        break;
    case kConditionMultiEffect:
        if (host_mirror.control_value[52] != 1.0f) return nullptr;
        break;
    case kConditionDelay:
        if (host_mirror.control_value[51] != 1.0f) return nullptr;
        break;
    case kConditionReverb:
        if (host_mirror.control_value[53] != 1.0f) return nullptr;
        break;
    case kConditionNone:
        break;
    }

    // An engine-level record is shared by all voices. Letting just the shown voice reach it keeps
    // the sends of several sounding voices from piling up in one record.
    if (info.kind == kDestinationEngine) return voice == voice_engine.shown_voice ? &destination_record[code] : nullptr;

    Voice& v = voice_engine.voices[voice];
    switch (code)
    {
    case 22:
        return &v.osc1().level;
    case 23:
        return &v.osc1().pitch;
    case 25:
        return &v.osc1().pan;
    case 26:
        return &v.osc1().frame_position;
    case 27:
        return &v.osc1().frame_start;
    case 29:
        return &v.osc1().effect_parameter;
    case 35:
        return &v.osc2().level;
    case 36:
        return &v.osc2().pitch;
    case 38:
        return &v.osc2().pan;
    case 40:
        return &v.osc3().level;
    case 41:
        return &v.osc3().pitch;
    case 43:
        return &v.osc3().pan;
    case 45:
        return &v.osc23_mix;
    case 73:
        return &v.amplitude;
    case 74:
        return &v.sync_mix;
    case 75:
        return &v.cutoff;
    case 76:
        return &v.resonance;
    default:
        break;
    }
    // The send codes reach the voice's own send records; their trace slot is the send knob.
    const int send_knob = info.trace_slot;
    // Code 4 has trace slot 3 and so reaches lfo_send[3]. Code 52 has slot 15, the first one after
    // the 15 LFO sends, and reaches envelope_send[0]. Changing a send's trace slot in the table
    // therefore also changes the record it modulates.
    if (send_knob >= 0 && send_knob < kLfoSendCount) return &v.lfo_send[send_knob];
    if (send_knob >= kLfoSendCount && send_knob < kLfoSendCount + kEnvelopeSendCount)
        return &v.envelope_send[send_knob - kLfoSendCount];
    // The voice codes of the table are all resolved above. A new voice code needs its own case,
    // since without one it ends here or, if its trace slot lies in the send range, lands on a send
    // record.
    return nullptr;
}

// Has to run before a send writes, because the senders combine their values with what the
// modulation table already holds. Pitch modulation is a frequency ratio that gets multiplied, so
// its neutral value is 1.0; the other destinations are added to and start from 0.0.
void Modulation::Destination_Activate(Internal_Parameter& target, int code, long count)
{
    code = Sanitize_Destination(code);
    IP_Activate_Record(target, Modulation::destination_info[code].group, Is_Pitch_Destination(code) ? 1.0f : 0.0f,
                       count);
}

// --- value traces ---------------------------------------------------------------------------------

void Modulation::IP_Decide_Trace_Mode()
{
    // The editor reads the traces through the command core's pointers.
    knob_trace = &value_trace[0][0];
    // Control traces are later rows of the same table, so both pointers stay valid as long as
    // value_trace itself does.
    oc_trace = &value_trace[kTraceControlSlot0][0];
    // The view mode is stored here and Trace_Enabled reads the stored copy, so a change of view
    // takes effect at the next call of this method.
    trace_mode = command_core.get_view_mode();
}

// Restricted to the shown voice, so that other voices do not mix their values into the same
// traces. LFO sends are traced in one more view mode (1) than envelope sends.
bool Modulation::Trace_Enabled(int voice, bool lfo) const
{
    if (voice != voice_engine.shown_voice) return false;
    if (lfo) return trace_mode == 0 || trace_mode == 1 || trace_mode == 3;
    return trace_mode == 0 || trace_mode == 3;
}

// Returns a reference, so callers move the position through it. Both branches limit the index,
// which keeps an odd slot number inside the position arrays.
int& Modulation::Trace_Position(int slot)
{
    if (slot >= kTraceControlSlot0) return oc_trace_position[std::min(slot - kTraceControlSlot0, kControlCount - 1)];
    return knob_trace_position[std::clamp(slot, 0, kKnobCount - 1)];
}

// The first write to a slot in a pass replaces the old entries and later ones add to them: sends
// of 0.25 and 0.5 to one destination leave 0.75 in the trace.
void Modulation::Trace_Write(int slot, float value, float advance)
{
    const bool knob_slot = slot >= 0 && slot < kKnobCount;
    const bool control_slot = slot >= kTraceControlSlot0 && slot < kTraceControlSlot0 + kControlCount;
    // Destinations without a trace carry slot -1, as code 73 does, and leave here.
    if (!knob_slot && !control_slot) return;
    const bool first = !trace_written[slot];
    if (first)
    {
        // The first write fixes the length for the whole pass, so the sends added later cover the
        // same entries. A negative or non-finite advance becomes 0 and writes nothing.
        trace_advance[slot] = std::isfinite(advance) ? std::max(0.0f, advance) : 0.0f;
        trace_written[slot] = true;
    }
    // The advance is a fraction, and rounding up covers the entry that is begun: 128 samples at
    // 44,100 Hz give 2.97 and so three entries. An advance of 1024 or more is cut to 1023.
    const float n = trace_advance[slot] >= 1024.0f ? 1023.0f : trace_advance[slot];
    const int entries = static_cast<int>(std::ceil(n));
    int& position = Trace_Position(slot);
    // Wrapping by mask, here and below, works only while kFrameSize is a power of two.
    position &= kFrameSize - 1;
    float* trace = value_trace[slot];
    for (int i = 0; i < entries; ++i)
    {
        float& entry = trace[(position + i) & (kFrameSize - 1)];
        entry = first ? value : entry + value;
    }
}

// Call it once after the writes of a pass. Slots that were not written keep their position, so
// their traces stand still. Clearing the flag makes the next write start a new sum.
void Modulation::IP_Advance_Traces()
{
    for (int slot = 0; slot < kTraceSlotCount; ++slot)
    {
        if (!trace_written[slot]) continue;
        int& position = Trace_Position(slot);
        // For an advance of 2.97 this moves on by 2 + 1 = 3 entries, just past the three that
        // Trace_Write filled.
        position = (position + static_cast<int>(std::floor(trace_advance[slot])) + 1) & (kFrameSize - 1);
        trace_written[slot] = false;
    }
}
