#include "tests/support/SoundingEngine.h"
#include "tests/support/InitialSound.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>


namespace zendra_test
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

} // namespace

SoundingEngine::SoundingEngine(bool osc1, bool osc2, bool osc3)
{
    Gyrex_FX_ZS2& e = *engine_;
    // Start from the engine's own initial sound, not from the factory preset the engine loaded.
    restore_initial_sound(e);
    // The global tuning at its defaults, whatever an earlier engine of this process stored.
    e.settings.options[219].int_value = 0;
    e.settings.options[220].int_value = 0;
    // As a loaded preset: envelope A's first send at full amount to the amplifier.
    e.tables.envelope_send_destination[0][0] = 73;
    e.host_mirror.knob_value[15] = e.host_mirror.knob_previous[15] = 1.0f;
    e.host_mirror.control_value[24] = e.host_mirror.control_previous[24] = osc1 ? 1.0f : 0.0f;
    e.host_mirror.control_value[33] = e.host_mirror.control_previous[33] = osc2 ? 1.0f : 0.0f;
    e.host_mirror.control_value[37] = e.host_mirror.control_previous[37] = osc3 ? 1.0f : 0.0f;
    // The pitch-bend record as the knob feed leaves it, so that the first note starts at pitch.
    e.modulation.destination_record[89].value = e.modulation.destination_record[89].smoothed =
        e.host_mirror.knob_value[74];
}

void SoundingEngine::Start_Note(int index, int note, long offset)
{
    // A note start as the note handler makes it, on the chosen voice.
    engine_->voice_engine.Set_New_Voice(index, offset, note, 1.0f, -1, 0.0f, true);
}

void SoundingEngine::Modulate(Internal_Parameter& r, int group, float value, long count)
{
    engine_->modulation.IP_Activate_Record(r, group, value, count);
    for (long t = 0; t < count; ++t)
        r.mod[t] = value;
}

void SoundingEngine::Feed_Chunk(int index, long count)
{
    // The chunk renderer's steps in front of the voice render.
    Gyrex_FX_ZS2& e = *engine_;
    e.modulation.Empty_Ramp_Groups();
    e.modulation.Knob_Feed(index);
    e.modulation.IP_Prepare_Interpolations(index, count, index == e.voice_engine.shown_voice);
    if (e.modulation.ramp_groups[1].ramp_count > 0) e.modulation.Step_Group_1_Whole_Chunk(count);
    e.modulation.Osc1_Frame_Start_Update(index, count);

    // The sustained amplitude envelope on the amplifier.
    Voice& v = e.voice_engine.voices[index];
    v.amplitude.modulated = true;
    v.amplitude.stride = 0;
    v.amplitude.mod[0] = amplitude;
}

SoundingEngine::Stereo SoundingEngine::Render(int index, long samples, long chunk, const Chunk_Hook& hook)
{
    Gyrex_FX_ZS2& e = *engine_;
    chunk = std::clamp(chunk, 1L, 128L);
    Stereo out;
    out.left.reserve(static_cast<size_t>(samples));
    out.right.reserve(static_cast<size_t>(samples));
    long chunkIndex = 0;
    for (long done = 0; done < samples; done += chunk, ++chunkIndex)
    {
        const long n = std::min(chunk, samples - done);
        // Per-chunk settings and knob ramps, as the chunk renderer makes them.
        e.voice_engine.frame_publish_flag = true;
        e.voice_engine.fm_sub_block = e.settings.options[229].on ? 4 : 16;
        e.voice_engine.filter_sub_block = 4;
        e.notes.bend_up_range = static_cast<float>(e.settings.options[222].int_value);
        e.notes.bend_down_range = -static_cast<float>(e.settings.options[223].int_value);
        e.voice_engine.global_tuning = static_cast<float>(e.settings.options[219].int_value) +
                                       static_cast<float>(e.settings.options[220].int_value) * 0.01f;
        for (int k = 0; k < kKnobCount; ++k)
            e.host_mirror.knob_increment[k] =
                e.host_mirror.knob_value[k] == e.host_mirror.knob_previous[k]
                    ? 0.0f
                    : (e.host_mirror.knob_value[k] - e.host_mirror.knob_previous[k]) / static_cast<float>(n);
        for (int c = 0; c < kControlCount; ++c)
            e.host_mirror.control_increment[c] =
                e.host_mirror.control_value[c] == e.host_mirror.control_previous[c]
                    ? 0.0f
                    : (e.host_mirror.control_value[c] - e.host_mirror.control_previous[c]) / static_cast<float>(n);
        Feed_Chunk(index, n);
        if (hook) hook(e, index, n, chunkIndex);
        e.voice_engine.Process_OSCs(index, n, index == e.voice_engine.shown_voice);
        out.left.insert(out.left.end(), e.voice_engine.voice_left, e.voice_engine.voice_left + n);
        out.right.insert(out.right.end(), e.voice_engine.voice_right, e.voice_engine.voice_right + n);
        std::memcpy(e.host_mirror.knob_previous, e.host_mirror.knob_value, sizeof(e.host_mirror.knob_value));
        std::memcpy(e.host_mirror.control_previous, e.host_mirror.control_value, sizeof(e.host_mirror.control_value));
    }
    return out;
}

void SoundingEngine::Set_Frames(const std::vector<std::vector<float>>& frames)
{
    Gyrex_FX_ZS2& e = *engine_;
    const int n = static_cast<int>(frames.size());
    float* buffer = new float[static_cast<size_t>(n + 1) * kFrameSize]();
    for (int f = 0; f < n; ++f)
        std::memcpy(buffer + static_cast<size_t>(f) * kFrameSize, frames[static_cast<size_t>(f)].data(),
                    sizeof(float) * kFrameSize);
    std::memcpy(buffer + static_cast<size_t>(n) * kFrameSize, frames.back().data(), sizeof(float) * kFrameSize);
    delete[] e.tables.frame_buffer;
    e.tables.frame_buffer = buffer;
    e.tables.frame_capacity = n;
    e.tables.frame_count = n;
}

namespace
{
std::complex<double> windowed_bin(const std::vector<float>& x, long start, long length, double rate, double f)
{
    std::complex<double> sum = 0.0;
    const double w = 2.0 * kPi * f / rate;
    for (long i = 0; i < length; ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * (i + 0.5) / length);
        const double t = static_cast<double>(start + i);
        sum += static_cast<double>(x[static_cast<size_t>(start + i)]) * hann * std::polar(1.0, -w * t);
    }
    return sum;
}
} // namespace

double Measure_Frequency(const std::vector<float>& signal, double rate, double expected, long skip)
{
    const long shift = 2048; // phase advance over 2,048 samples: unambiguous within +-10 Hz
    const long length = static_cast<long>(signal.size()) - skip - shift;
    if (length < 1024) return 0.0;
    const std::complex<double> a = windowed_bin(signal, skip, length, rate, expected);
    const std::complex<double> b = windowed_bin(signal, skip + shift, length, rate, expected);
    // Both bins are taken against the same absolute phase reference, so the residual phase
    // advance is that of the frequency offset alone.
    const double residual = std::arg(b / a);
    return expected + residual * rate / (2.0 * kPi * static_cast<double>(shift));
}

double Magnitude_At(const std::vector<float>& signal, double rate, double frequency, long skip)
{
    const long length = static_cast<long>(signal.size()) - skip;
    if (length < 16) return 0.0;
    return std::abs(windowed_bin(signal, skip, length, rate, frequency)) * 4.0 / static_cast<double>(length);
}

bool All_Finite(const std::vector<float>& signal)
{
    return std::all_of(signal.begin(), signal.end(), [](float s) { return std::isfinite(s); });
}
} // namespace zendra_test
