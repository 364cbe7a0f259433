#include "engine/block/block_state.h"
#include "engine/chain/effects_chain.h"
#include "engine/commands/command_core.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/presets/preset_store.h"
#include "engine/voices/voice_engine.h"
#include "engine/command_codes.h"

#include "dsp/Phaser.h"
#include "dsp/cwaveguide.h"
#include "dsp/flanger.h"
#include "dsp/reverb.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kLightDecayPerSample = 9.375e-5f;
constexpr float kBlinkPerSample = 1.71875e-5f;
constexpr double kHostJumpTolerance = 3.0; // samples
constexpr int64_t kGestureCountdown = 16000;
} // namespace

void Block_State::Block_Editor_Lights(long n)
{
    if (command_core.options_refresh_pending) command_core.Update_all_options_to_GUI();
    if (preset_store.preset_modified_changed)
    {
        preset_store.preset_modified_changed = 0;
        poster.POST(false, cmd::PresetModified, 0, 0.0, 0.0, 0.0, 0.0f, 0.0f, 0.0f,
                    preset_store.preset_modified ? 1 : 0, 0, 0, nullptr, nullptr, nullptr);
    }
    const float d = static_cast<float>(n) * kLightDecayPerSample * static_cast<float>(inverse_sample_rate_ratio);
    for (int i = 0; i < kSelectorLightCount; ++i)
    {
        if (command_core.selector_light_level[i] > command_core.selector_light_target[i])
        {
            command_core.selector_light_level[i] -= d;
            if (command_core.selector_light_level[i] <= 0.0f) command_core.selector_light_level[i] = 0.0f;
            command_core.light_changed[i] = 1;
        }
        if (command_core.selector_light_target[i] > command_core.selector_light_level[i])
        {
            command_core.selector_light_level[i] = command_core.selector_light_target[i];
            command_core.light_changed[i] = 1;
        }
    }
    blink_phase += static_cast<float>(n) * kBlinkPerSample * static_cast<float>(inverse_sample_rate_ratio);
    if (blink_phase >= 1.0f) blink_phase -= 1.0f;
    for (int i = 0; i < kSelectorLightCount; ++i)
    {
        if (!command_core.light_changed[i]) continue;
        command_core.light_changed[i] = 0;
        poster.POST(false, cmd::LightLevel, i, 0.0, 0.0, 0.0, command_core.selector_light_level[i], 0.0f, 0.0f, i, 0, 0,
                    nullptr, nullptr, nullptr);
    }
}

void Block_State::Block_Clear_Requests()
{
    if (chain.clear_reverb_request)
    {
        chain.Clear_Reverb_Buffers();
        chain.clear_reverb_request = false;
    }
    if (chain.clear_delay_request)
    {
        chain.Clear_Delay_Lines();
        chain.clear_delay_request = false;
    }
    if (chain.clear_multi_effect_request)
    {
        chain.Clear_Multi_Effect_Lines();
        chain.clear_multi_effect_request = false;
    }
}

void Block_State::Block_Update_Sequencer_Flag()
{
    sequencer_flag = false;
    for (int k = 0; k < 5; ++k)
        sequencer_flag = sequencer_flag || static_cast<int>(host_mirror.control_value[10 + k] * 18.0f) >= 17;
}

void Block_State::Block_Transport(bool hasPlayHead, double reportedTempo, int reportedNumerator,
                                  int reportedDenominator, double reportedSeconds, long n)
{
    previous_tempo = host_tempo;
    free_running_flag = false;
    const double r = sample_rate;
    if (hasPlayHead)
    {
        // The host's host_tempo and signature feed divisions and periods; a value that is not finite or
        // out of range keeps the last good one.
        if (reportedTempo != host_tempo && std::isfinite(reportedTempo) && reportedTempo >= kMinHostTempo &&
            reportedTempo <= kMaxHostTempo)
            host_tempo = reportedTempo;
        if (reportedDenominator != 0)
        {
            const double ratio = static_cast<double>(reportedNumerator) / static_cast<double>(reportedDenominator);
            if (std::isfinite(ratio) && ratio > 0.0) time_signature_ratio = ratio;
        }
        const double p = reportedSeconds * r;
        if (!std::isfinite(p))
        {
            // A position that is not a number cannot be followed: run free for this block.
            free_running_flag = true;
            host_position += static_cast<double>(n);
        }
        else if (std::fabs(last_host_position - (p - static_cast<double>(n))) > kHostJumpTolerance)
        {
            free_running_flag = true;
            last_host_position = p;
            host_position += static_cast<double>(n);
        }
        else
        {
            host_position = p + static_cast<double>(n);
            last_host_position = p;
        }
    }
    else
    {
        free_running_flag = true;
        time_signature_ratio = 1.0;
        host_tempo = 120.0;
        host_position += static_cast<double>(n);
    }
    free_running_position += static_cast<double>(n);
}

void Block_State::Block_Knob_Recorder(long n)
{
    const double bar = (60.0 / host_tempo) * sample_rate * time_signature_ratio * 4.0;
    if (!(bar > 0.0) || !std::isfinite(bar)) return;
    const bool inStep = !free_running_flag;
    const double q = inStep ? host_position : free_running_position;
    int64_t s = static_cast<int64_t>(static_cast<float>((q - std::floor(q / bar) * bar) / bar) * 1024.0f);
    if (s < 0)
        s = 0;
    else if (s > 1023)
        s %= 1024;

    const int32_t L = host_mirror.last_host_index;
    const float V = host_mirror.last_host_value;
    const bool unchanged = recorder_previous_index == L && recorder_previous_value == V;

    if (recorder_countdown == 0 && unchanged)
    {
        ++recorder_gesture_number;
        recorder_countdown = -1;
    }
    if (voice_engine.sound_active && !inStep) recorder_countdown = kGestureCountdown;
    if (unchanged)
    {
        if (recorder_countdown == -1)
            recorder_last_slot = s;
        else
            recorder_countdown = std::max<int64_t>(0, recorder_countdown - n);
    }
    else
    {
        recorder_countdown = kGestureCountdown;
        const int64_t a = recorder_last_slot;
        int64_t z = s;
        while (a > z)
            z += 1024;
        if (z == a) z = a + 1;
        const float step = (V - recorder_previous_value) / static_cast<float>(z - a);
        for (int64_t k = 0; k < z - a; ++k)
        {
            const int64_t slot = ((a + k) % 1024 + 1024) % 1024;
            recorder_host_index[slot] = static_cast<float>(L);
            recorder_value[slot] = recorder_previous_value + static_cast<float>(k) * step;
            recorder_gesture[slot] = static_cast<float>(recorder_gesture_number);
            recorder_in_step[slot] = inStep ? 1.0f : 0.0f;
        }
        recorder_last_slot = s;
    }
    recorder_previous_index = L;
    recorder_previous_value = V;
}

void Block_State::Block_Selectors()
{
    auto selector = [](float value, int highest)
    {
        if (!(value == value)) // NaN selects the first entry
            return 0;
        const double x = std::clamp(static_cast<double>(value), -1.0e6, 1.0e6);
        return std::clamp(static_cast<int>(x), 0, highest);
    };
    const float fx = (host_mirror.control_value[28] + modulation.destination_record[28].mod[0]) / 0.11111111f;
    osc1_frame_effect_selector = selector(fx, 8);
    osc2_waveform_selector =
        selector((host_mirror.control_value[35] + modulation.destination_record[39].mod[0]) * 5.0f, 4);
    osc3_waveform_selector =
        selector((host_mirror.control_value[39] + modulation.destination_record[44].mod[0]) * 5.0f, 4);
}

void Block_State::Block_Note_Bookkeeping()
{
    saved_glide_from_note = voice_engine.glide_from_note;
    last_note_start_marker = kNoNoteStartMarker;
}

void Block_State::Set_Sample_Rate(double rate)
{
    if (rate == 0.0 || rate == sample_rate) return;
    if (!std::isfinite(rate) || rate < 22050.0) rate = 44100.0;
    if (rate == sample_rate) return;
    sample_rate = rate;
    inverse_sample_rate = 1.0f / static_cast<float>(rate);
    sample_rate_ratio = rate * kSampleRateRatioFactor;
    inverse_sample_rate_ratio = 1.0 / sample_rate_ratio;
    chain.Prepare_Effects_For_Rate();
}
