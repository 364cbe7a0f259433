/*
 * Renders one chunk of audio for all voices and advances the per-chunk state around it. Settings,
 * scheduled controller changes and parameter ramps are brought up to date first, since the voices
 * read them. Each active voice then either renders into the shared voice_left and voice_right
 * buffers, which are summed into the output, or counts down towards a later chunk. The
 * right-channel delay, silence bookkeeping, master chain, meters, pen and deferred preset load
 * follow in that order. Current parameter values become the next chunk's ramp start only after the
 * master chain has run.
 */
#include "engine/block/block_state.h"
#include "engine/chain/effects_chain.h"
#include "engine/commands/command_core.h"
#include "engine/file_jobs/file_jobs.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/notes/note_input.h"
#include "engine/options/option_settings.h"
#include "engine/presets/preset_store.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"
#include "engine/command_codes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// These are positions in settings.options, not values.
constexpr int kOptionSyncFmInterp = 229;
constexpr int kOptionBendUp = 222;
constexpr int kOptionBendDown = 223;
constexpr int kOptionGlobalCoarse = 219;
constexpr int kOptionGlobalFine = 220;
constexpr int kOptionStereoSpread = 242;

// Both rates are per sample at 44.1 kHz and are multiplied by rateFactor, so their real-time speed
// is the same at other sample rates. A light falls from 1 to 0 in about 0.24 s.
constexpr float kLightDecayPerSample = 9.375e-5f;
// One blink cycle takes about 1.32 s.
constexpr float kBlinkPerSample = 1.71875e-5f;
} // namespace

void Voice_Engine::process_Less_Than_32(float** out, long offset, long count)
{
    // A count above kChunkSize is cut and the remainder stays unwritten, so the caller has to
    // split longer blocks. A count of zero or less still renders one sample.
    const long n = std::clamp(count, 1L, static_cast<long>(kChunkSize));
    const float rateFactor = static_cast<float>(44100.0 / block_state.sample_rate);

    // Answers of the file thread (tables, lists, paths) take effect between chunks.
    file_jobs.File_Jobs_Chunk_Boundary();

    // Sub-blocks, bend ranges and tuning.
    filter_sub_block = 4;
    fm_sub_block = settings.options[kOptionSyncFmInterp].on ? 4 : 16;
    frame_publish_flag = true;
    notes.bend_up_range = static_cast<float>(settings.options[kOptionBendUp].int_value);
    // The downward range is stored negated: an option value of 12 becomes -12.
    notes.bend_down_range = -static_cast<float>(settings.options[kOptionBendDown].int_value);
    // The fine setting counts hundredths of a semitone: coarse -2 with fine 50 gives -1.5.
    global_tuning = static_cast<float>(settings.options[kOptionGlobalCoarse].int_value) +
                    static_cast<float>(settings.options[kOptionGlobalFine].int_value) * 0.01f;

    // Learned-controller changes scheduled inside the block.
    const int64_t queued = std::clamp<int64_t>(notes.scheduled_change_count, 0, Note_Input::kMaxScheduledChanges);
    // A change fires in the chunk where its offset drops to zero or below. With 128-sample chunks
    // an offset of 200 becomes 72, then -56, and fires in the second chunk. It then stays at or
    // below zero, which marks it as done and keeps it from firing twice.
    for (int64_t i = 0; i < queued; ++i)
    {
        Note_Input::Scheduled_Change& change = notes.scheduled_changes[i];
        if (change.offset <= 0) continue;
        change.offset -= n;
        if (change.offset <= 0 && change.index >= 0 && change.index < kHostParamCount)
            host_mirror.my_setParameter_from_HOST(static_cast<int>(change.index), change.value);
    }

    // Ramps over this chunk.
    const float inverseN = 1.0f / static_cast<float>(n);
    // The increment is the per-sample step that reaches the new value at the chunk's end: 0.2 to
    // 0.6 over 128 samples gives 0.003125. Unchanged knobs get exactly 0.
    for (int i = 0; i < kKnobCount; ++i)
        host_mirror.knob_increment[i] = host_mirror.knob_value[i] == host_mirror.knob_previous[i]
                                            ? 0.0f
                                            : (host_mirror.knob_value[i] - host_mirror.knob_previous[i]) * inverseN;
    for (int i = 0; i < kControlCount; ++i)
        host_mirror.control_increment[i] =
            host_mirror.control_value[i] == host_mirror.control_previous[i]
                ? 0.0f
                : (host_mirror.control_value[i] - host_mirror.control_previous[i]) * inverseN;

    // Play position, selector lights, blink phase.
    play_position_previous = play_position;
    const float lightDrop = kLightDecayPerSample * static_cast<float>(n) * rateFactor;
    for (int i = 0; i < kSelectorLightCount; ++i)
    {
        // Lights fall gradually but rise at once. A fall that overshoots is caught by the second
        // test: level 0.505, target 0.5 and a drop of 0.012 give 0.493, which is set back to 0.5.
        if (command_core.selector_light_level[i] > command_core.selector_light_target[i])
            command_core.selector_light_level[i] = std::max(0.0f, command_core.selector_light_level[i] - lightDrop);
        if (command_core.selector_light_target[i] > command_core.selector_light_level[i])
            command_core.selector_light_level[i] = command_core.selector_light_target[i];
    }
    block_state.blink_phase += kBlinkPerSample * static_cast<float>(n) * rateFactor;
    if (block_state.blink_phase >= 1.0f) block_state.blink_phase -= 1.0f;

    // Envelope page zoom.
    if (command_core.current_page == 1) Chunk_Envelope_Zoom(n);

    // The chunk's output starts silent; the voices add into it.
    std::memset(out[0] + offset, 0, sizeof(float) * static_cast<size_t>(n));
    std::memset(out[1] + offset, 0, sizeof(float) * static_cast<size_t>(n));
    rendered_voice_count = 0;

    // Note sequencer; its notes begin inside this chunk.
    modulation.Note_Sequencer_Step(n);

    // Per-chunk flags: no voice rendered yet, the oscillator view and the frame pen untouched by
    // modulation; with no voice starting in this chunk, no frame position is modulated.
    first_voice_pending = true;
    oscillator_view_dirty = false;
    mod_pen_active = false;
    // Counts voices with the same limit of 129 that the voice loop uses to choose between
    // rendering and counting down.
    int starting = 0;
    for (const Voice& v : voices)
        if (v.active && v.start_offset < 129) ++starting;
    if (starting == 0) command_core.frame_position_modulation = -1.0f;

    // Voices.
    for (int v = 0; v < kVoiceCount; ++v)
    {
        Voice& voice = voices[v];
        if (!voice.active) continue;
        if (voice.start_offset < 129)
        {
            // The old note's fade is applied inside Render_Voice, so a note waiting on this voice
            // can only take over after that pass.
            Render_Voice(v, out, offset, n);
            Steal_Finish(v, out, offset, n);
        }
        else
        {
            // Starts in a later chunk: count down by a full chunk, whatever this chunk's length.
            voice.start_offset -= kChunkSize;
            // Age, steal due time and envelope starts move by the same step as start_offset, which
            // keeps their distances to the note start unchanged. A start_offset of 300 becomes
            // 172, then 44, and the voice renders in the third chunk.
            voice.age -= kChunkSize;
            if (voice.steal.length > 0) voice.steal.due -= kChunkSize;
            for (Envelope_Unit& e : voice.envelopes)
                e.start_offset -= kChunkSize;
            // The LFOs keep running while the voice waits. Subtracting the floor handles a step of
            // several cycles: 2.3 becomes 0.3.
            for (int k = 0; k < 5; ++k)
            {
                float& phase = modulation.lfo_phase(v, k);
                phase += modulation.lfo_phase_increment(v, k) * static_cast<float>(kChunkSize);
                if (phase >= 1.0f) phase -= std::floor(phase);
            }
        }
        first_voice_pending = false;
    }

    // Stereo spread on the right channel.
    Chunk_Stereo_Spread(out[1] + offset, n);

    // A send to OSC 1's frame-effect amount in this chunk redraws the oscillator view once.
    if (oscillator_view_dirty)
    {
        command_core.shown_frame = -1;
        command_core.redraw_oscillator(false);
    }

    // Silence and sound activity.
    if (rendered_voice_count == 0)
    {
        // The latch limits this call to the first chunk of a silent stretch. Silence is judged by
        // rendered voices, so a chunk whose active voices are all still counting down is silent
        // too.
        if (!silence_latch)
        {
            modulation.Silence_Rest_Once();
            silence_latch = true;
        }
        modulation.Silence_Rest_Every_Chunk();
        // The held keys of the mono stack end with the sound; clearing the slots with the count
        // keeps the stack packed, so a released key cannot sound again later.
        if (notes.stack_count > 0)
        {
            notes.stack_count = 0;
            for (int32_t& slot : notes.note_stack)
                slot = Note_Input::kEmptyStackSlot;
        }
        // Posted only when the state changes, with 0 for the end of sound and 1 for its start.
        if (sound_active)
        {
            sound_active = false;
            poster.POST(false, cmd::SoundActive, 0, 0.0, 0.0, 0.0, 0.0f, 0.0f, 0.0f, 0, 0, 0, nullptr, nullptr,
                        nullptr);
        }
    }
    else
    {
        silence_latch = false;
        if (!sound_active)
        {
            sound_active = true;
            poster.POST(false, cmd::SoundActive, 0, 0.0, 0.0, 0.0, 0.0f, 0.0f, 0.0f, 1, 0, 0, nullptr, nullptr,
                        nullptr);
        }
    }

    // Master stage.
    command_core.frame_effect_amount = host_mirror.knob_value[29];
    // Note_Sequencer_Step ran before the voices so that its notes could begin in this chunk; the
    // clock moves on only after they have been rendered.
    modulation.Note_Sequencer_Clock_Advance(n);
    chain.Master_Chain(out, offset, n);

    // The next chunk ramps from here.
    std::memcpy(host_mirror.knob_previous, host_mirror.knob_value, sizeof(host_mirror.knob_value));
    std::memcpy(host_mirror.control_previous, host_mirror.control_value, sizeof(host_mirror.control_value));

    // Output meters, the frame pen, and a deferred preset load with its fade.
    chain.Output_Peak_Meters(out, offset, n);
    Chunk_Pen(n);
    preset_store.Deferred_Load_Chunk(out, offset, n);
}

// The voice buffers are shared scratch, valid for one voice until they are added to the output.
// Ramp groups are emptied first so that nothing from the previous voice carries over.
void Voice_Engine::Render_Voice(int v, float** out, long offset, long n)
{
    modulation.Empty_Ramp_Groups();
    modulation.Knob_Feed(v);
    modulation.IP_Prepare_Interpolations(v, n, v == shown_voice);
    // Group 1 is stepped for the whole chunk during the first active voice's pass only; repeating
    // it for later voices would advance it several times per chunk.
    if (first_voice_pending && modulation.ramp_groups[1].ramp_count > 0) modulation.Step_Group_1_Whole_Chunk(n);
    modulation.Osc1_Frame_Start_Update(v, n);
    Process_OSCs(v, n, v == shown_voice);
    // Phases advance after the oscillators have run, so the modulation above sees their values at
    // the chunk's start.
    for (int k = 0; k < 5; ++k)
    {
        float& phase = modulation.lfo_phase(v, k);
        phase += modulation.lfo_phase_increment(v, k) * static_cast<float>(n);
        if (phase >= 1.0f) phase -= std::floor(phase);
    }
    // The fade has to come before the sum, because afterwards this voice can no longer be scaled
    // separately.
    Steal_Fade_Apply(v, n);
    float* left = out[0] + offset;
    float* right = out[1] + offset;
    for (long i = 0; i < n; ++i)
    {
        left[i] += voice_left[i];
        right[i] += voice_right[i];
    }
    ++rendered_voice_count;
}

void Voice_Engine::Chunk_Envelope_Zoom(long n)
{
    const int e = std::clamp(command_core.shown_envelope, 0, 2);
    // Splits the 0 to 1 control into five modes: 0.5 gives 2, and the minimum keeps 1.0 at 4
    // instead of 5.
    const int mode = std::min(4, static_cast<int>(5.0f * host_mirror.control_value[44 + e]));
    double unit = 16.0;
    // Modes 2 and 3 follow the host tempo: at 120 BPM with a time signature ratio of 1 the unit is
    // 4 instead of 16.
    if (mode == 2 || mode == 3) unit = 60.0 / block_state.host_tempo * block_state.time_signature_ratio * 4.0 * 2.0;
    auto p4 = [](double x) { return x * x * x * x; };
    // Each envelope owns six consecutive knobs starting at 38. The fourth, knob 41 for the first
    // envelope, does not enter the length.
    const double a = host_mirror.knob_value[38 + 6 * e];
    const double h = host_mirror.knob_value[39 + 6 * e];
    const double d = host_mirror.knob_value[40 + 6 * e];
    const double r = host_mirror.knob_value[42 + 6 * e];
    double t = unit * (p4(a) + p4(h) + p4(d));
    // With unit 16 and all four knobs at 0.5, the first three add up to 3, and this line gives
    // 0.99 + 0.1 + 3 + 1 = 5.09. The zoom is then about 53.8; lengths below 1 count as 1, which
    // caps it near 274.
    t = t * 0.33 + 0.1 + t + p4(r) * unit;
    const float zoom = static_cast<float>(296.0 / (std::max(1.0, t) * 1.08));
    env_zoom[e] = zoom;
    float delta = (zoom - env_zoom_smoothed) * static_cast<float>(44100.0 / block_state.sample_rate);
    (void)n;
    // Once the smoothed zoom has landed on its target, nothing more is posted.
    if (delta == 0.0f) return;
    // The clamp limits the movement to 0.33 per chunk. The smoothed value is shared by the three
    // envelopes, so showing another one glides to its scale.
    delta = std::clamp(delta, -16.5f, 16.5f);
    env_zoom_smoothed += delta * 0.02f;
    if (std::fabs(zoom - env_zoom_smoothed) < 0.001f) env_zoom_smoothed = zoom;
    poster.POST(false, cmd::EnvelopeZoom, 0, 0.0, 0.0, 0.0, env_zoom_smoothed, 0.0f, 0.0f, 0, 0, 0, nullptr, nullptr,
                nullptr);
}

void Voice_Engine::Chunk_Stereo_Spread(float* right, long n)
{
    const int setting = settings.options[kOptionStereoSpread].int_value;
    // A new setting clears the ring, so samples stored under the old delay are not played.
    if (setting != spread_setting)
    {
        spread_setting = setting;
        spread_length = std::clamp(setting, 0, 99);
        spread_position = 0;
        std::memset(spread_ring, 0, sizeof(spread_ring));
    }
    if (spread_setting == 0 || spread_length <= 0) return;
    for (long i = 0; i < n; ++i)
    {
        if (spread_position < 0 || spread_position >= spread_length) spread_position = 0;
        // The swap stores the current sample and returns the one written spread_length samples
        // earlier. With a setting of 30, the first 30 outputs are zero and sample 30 returns
        // sample 0. The position persists, so the delay runs on across chunks.
        std::swap(right[i], spread_ring[spread_position]);
        if (++spread_position >= spread_length) spread_position = 0;
    }
}

void Voice_Engine::Chunk_Pen(long /*n*/)
{
    // Steering toward the target, limited by the draw size.
    float dx = std::fabs(pen_x - command_core.pen_target_x) * 0.03f;
    float dy = std::fabs(pen_y - command_core.pen_target_y) * 0.03f;
    if (dx > 0.0f)
    {
        const float limit = std::max(0.01f, host_mirror.knob_value[30]);
        if (dx > limit)
        {
            dy = dy * (dx - limit) / dx;
            dx = limit;
        }
    }
    // The step is a distance, and its direction comes from the side the target is on. Within 0.005
    // the position lands exactly on the target, which ends the approach.
    auto steer = [](float& position, float target, float step)
    {
        position += position < target ? step : -step;
        if (std::fabs(position - target) < 0.005f) position = target;
    };
    steer(pen_x, command_core.pen_target_x, dx);
    steer(pen_y, command_core.pen_target_y, dy);

    if (command_core.pen_pressure > 0.0f)
    {
        // A previous position of -1 means there is no stroke to continue: that pass only sets the
        // starting point and draws nothing.
        if (pen_previous_x != -1.0f && pen_previous_y != -1.0f)
        {
            pen_x = command_core.pen_target_x;
            pen_y = command_core.pen_target_y;
            float delta = (play_position - play_position_previous) * 1.5f;
            if (delta < -300.0f) delta += 1024.0f;
            if (delta > 300.0f) delta -= 1024.0f;
            const float size = host_mirror.knob_value[30] + modulation.destination_record[31].mod[0];
            if (delta > 0.0f)
            {
                // Spreads the pen's movement over the frames being drawn. Play position 10 to 14
                // gives a delta of 6, so frames 14 to 20 are drawn in seven touches, the last at
                // the new pen position.
                const float stepX = (pen_x - pen_previous_x) / delta;
                const float stepY = (pen_y - pen_previous_y) / delta;
                float x = pen_previous_x;
                float y = pen_previous_y;
                const int first = static_cast<int>(std::floor(play_position));
                const int last = static_cast<int>(std::floor(play_position + delta));
                for (int f = first; f <= last; ++f)
                {
                    command_core.RV_Draw_Draw_Screen_X_Y_P_S_F_From_Engine(x, y, size, 0.0f, f);
                    x += stepX;
                    y += stepY;
                }
            }
            else if (delta == 0.0f)
            {
                // With the play position at rest, the stroke goes into the frame chosen by knob
                // 28. With 256 frames, 0.5 selects frame 128 and 1.0 wraps to 0; the minimum of 1
                // prevents a modulo by zero.
                const int frames = std::max(1, tables.frame_count);
                const int f = static_cast<int>(static_cast<float>(frames) * host_mirror.knob_value[28]) % frames;
                command_core.RV_Draw_Draw_Screen_X_Y_P_S_F_From_Engine(pen_previous_x, pen_previous_y, size, 0.0f, f);
            }
            pen_previous_x = pen_x;
            pen_previous_y = pen_y;
        }
        else
        {
            pen_x = pen_previous_x = command_core.pen_target_x;
            pen_y = pen_previous_y = command_core.pen_target_y;
        }
        command_core.shown_frame = -1;
        command_core.redraw_oscillator(true);
    }

    // Runs after steering and drawing, so modulated pressure and targets take effect in the next
    // chunk.
    if (mod_pen_active)
    {
        auto read = [this](int code)
        { return modulation.destination_record[code].value + modulation.destination_record[code].mod[0]; };
        command_core.pen_pressure = read(34);
        // The modulated coordinates are centred on zero: a reading of 0 is the middle of the
        // frame, 0.5.
        command_core.pen_target_x = std::clamp(read(32) + 0.5f, 0.0f, 1.0f);
        command_core.pen_target_y = std::clamp(read(33) + 0.5f, 0.0f, 1.0f);
        command_core.pen_size =
            std::max(0.0f, std::min(1.0f, host_mirror.knob_value[30] + modulation.destination_record[31].mod[0]));
    }
    else
        command_core.pen_size = host_mirror.knob_value[30];
}
