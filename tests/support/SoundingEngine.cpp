#include "tests/support/SoundingEngine.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "dsp/FilterInt.h"
#include "tests/support/Sandbox.h"

namespace zendra_test
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// Knob -> voice record, ramp group and slew, as the knob feed hands them over.
struct Feed
{
    int knob;
    int group;
    float slew;
    bool coarse;
};
constexpr Feed kFeeds[] = {
    {25, 2, 0.00015f, false}, {26, 2, 1.0f, true},   {27, 2, 0.01f, false},    {29, 2, 0.00005f, false},
    {31, 3, 0.00015f, false}, {32, 3, 1.0f, true},   {33, 3, 0.01f, false},    {34, 4, 0.00015f, false},
    {35, 4, 1.0f, true},      {36, 4, 0.01f, false}, {37, 3, 0.00015f, false}, {57, 5, 0.01f, false},
    {58, 6, 0.00015f, false}, {59, 6, 0.01f, false},
};

Internal_Parameter* fed_record(Voice& v, int knob)
{
    switch (knob)
    {
    case 25:
        return &v.osc1().level;
    case 26:
        return &v.osc1().pitch;
    case 27:
        return &v.osc1().pan;
    case 29:
        return &v.osc1().effect_parameter;
    case 31:
        return &v.osc2().level;
    case 32:
        return &v.osc2().pitch;
    case 33:
        return &v.osc2().pan;
    case 34:
        return &v.osc3().level;
    case 35:
        return &v.osc3().pitch;
    case 36:
        return &v.osc3().pan;
    case 37:
        return &v.osc23_mix;
    case 57:
        return &v.sync_mix;
    case 58:
        return &v.cutoff;
    case 59:
        return &v.resonance;
    default:
        return nullptr;
    }
}

void reset_record(Internal_Parameter& r, float neutral)
{
    r.modulated = false;
    r.read_index = 0;
    r.stride = 0;
    r.mod[0] = neutral;
    r.auto_advance = true;
}

void list(Gyrex_FX_ZS2& e, int group, Internal_Parameter* r)
{
    auto& g = e.ramp_groups[group];
    if (g.ramp_count < Gyrex_FX_ZS2::kRampListSize) g.ramp_list[g.ramp_count++] = r;
}

float semitone_ratio(const Gyrex_FX_ZS2& e, float s)
{
    return e.Osc_Semitone_Ratio(s);
}
} // namespace

SoundingEngine::SoundingEngine(bool osc1, bool osc2, bool osc3)
{
    sandbox_home();
    engine_ = std::make_unique<Gyrex_FX_ZS2>(&params_);
    Gyrex_FX_ZS2& e = *engine_;
    // As a loaded preset: envelope A's first send at full amount to the amplifier.
    e.envelope_send_destination[0][0] = 73;
    e.knob_value[15] = e.knob_previous[15] = 1.0f;
    e.control_value[24] = e.control_previous[24] = osc1 ? 1.0f : 0.0f;
    e.control_value[33] = e.control_previous[33] = osc2 ? 1.0f : 0.0f;
    e.control_value[37] = e.control_previous[37] = osc3 ? 1.0f : 0.0f;
    e.destination_record[89].value = e.destination_record[89].smoothed = e.knob_value[74];
    for (Voice& v : e.voices)
    {
        if (v.filter_left == nullptr)
        {
            v.filter_left = new FilterInt();
            own_filters_.push_back(v.filter_left);
        }
        if (v.filter_right == nullptr)
        {
            v.filter_right = new FilterInt();
            own_filters_.push_back(v.filter_right);
        }
    }
}

SoundingEngine::~SoundingEngine()
{
    for (Voice& v : engine_->voices)
    {
        if (std::find(own_filters_.begin(), own_filters_.end(), v.filter_left) != own_filters_.end())
            v.filter_left = nullptr;
        if (std::find(own_filters_.begin(), own_filters_.end(), v.filter_right) != own_filters_.end())
            v.filter_right = nullptr;
    }
    for (FilterInt* f : own_filters_)
        delete f;
    engine_.reset();
    for (VARN_HOST_PARAM* p : params_)
        delete_unregistered_host_param(p);
}

void SoundingEngine::Start_Note(int index, int note, long offset)
{
    Gyrex_FX_ZS2& e = *engine_;
    Voice& v = e.voices[index];
    v.active = true;
    v.releasing = false;
    v.restart_pending = true;
    v.start_offset = offset;
    v.age = offset;
    v.note = note;
    v.velocity = 1.0f;
    v.glide_offset = 0.0;
    v.glide_step = 0.0;
    v.osc2_pitch_key = 0;
    v.osc3_pitch_key = 0;
    v.detune = 0.0f;
    v.snap_frequency = e.knob_value[58];
    const float base = e.note_frequency[note & 127] * e.inverse_sample_rate;
    const int coarse[3] = {26, 32, 35};
    const int fine[3] = {25, 34, 38};
    for (int i = 0; i < 3; ++i)
    {
        Generator_Unit& u = v.units[i];
        u.base_increment = base;
        for (Internal_Parameter* r :
             {&u.phase, &u.frame_position, &u.frame_start, &u.level, &u.pan, &u.effect_parameter})
        {
            reset_record(*r, 0.0f);
            r->step = 0.0f;
        }
        u.phase.value = 0.0f;
        reset_record(u.pitch, 1.0f);
        u.pitch.step = 0.0f;
        u.pitch.ramp2_active = true;
        const float s = e.control_value[fine[i]] - 0.5f + (e.knob_value[coarse[i]] - 0.5f) * 72.0f +
                        (e.destination_record[89].value - 0.5f) * 72.0f;
        u.pitch.ramp2_value = u.pitch.ramp2_output = semitone_ratio(e, s);
    }
    v.osc1().frames = e.frame_buffer;
    v.osc1().frame_count = e.frame_count;
    v.filter_left->reset_to_note_start();
    v.filter_right->reset_to_note_start();
}

void SoundingEngine::Modulate(Internal_Parameter& r, int group, float value, long count)
{
    if (!r.modulated)
    {
        auto& g = engine_->ramp_groups[group];
        if (g.modulation_count < Gyrex_FX_ZS2::kRampListSize) g.modulation_list[g.modulation_count++] = &r;
    }
    r.modulated = true;
    r.read_index = 0;
    r.stride = 1;
    for (long t = 0; t < count; ++t)
        r.mod[t] = value;
}

void SoundingEngine::Feed_Chunk(int index, long count)
{
    Gyrex_FX_ZS2& e = *engine_;
    Voice& v = e.voices[index];
    for (auto& g : e.ramp_groups)
        g.modulation_count = g.ramp_count = 0;

    // The knobs' per-chunk ramps and their hand-over into the voice's records.
    const bool restart = v.restart_pending;
    for (const Feed& f : kFeeds)
    {
        Internal_Parameter* r = fed_record(v, f.knob);
        const float target = e.knob_value[f.knob];
        const float increment =
            target == e.knob_previous[f.knob] ? 0.0f : (target - e.knob_previous[f.knob]) / static_cast<float>(count);
        if (restart) r->value = r->smoothed = target;
        float& T = f.coarse ? r->ramp2_value : r->value;
        float& C = f.coarse ? r->ramp2_output : r->smoothed;
        const float threshold = f.coarse ? 0.0003f : 0.000015f;
        if (C != T && std::fabs(C - T) < threshold) C = T;
        if (increment != 0.0f || C != T)
        {
            r->step = increment;
            r->slew = r->ramp2_slew = f.slew;
            T = target;
            list(e, f.group, r);
        }
        else
        {
            r->value = r->smoothed = target;
            r->step = 0.0f;
        }
    }
    Internal_Parameter& bend = e.destination_record[89];
    bend.value = bend.smoothed = e.knob_value[74];

    // The preparation's reset of the records the oscillators read.
    for (int i = 0; i < 3; ++i)
    {
        Generator_Unit& u = v.units[i];
        reset_record(u.pitch, 1.0f);
        for (Internal_Parameter* r : {&u.frame_position, &u.frame_start, &u.level, &u.pan, &u.effect_parameter})
            reset_record(*r, 0.0f);
    }
    for (Internal_Parameter* r : {&v.osc23_mix, &v.sync_mix, &v.cutoff, &v.resonance})
        reset_record(*r, 0.0f);
    for (int code : {24, 37, 42, 77})
    {
        e.destination_record[code].modulated = false;
        e.destination_record[code].stride = 0;
        e.destination_record[code].mod[0] = 0.0f;
    }
    if (e.options[240].on) Modulate(v.cutoff, 6, 0.0f, count);

    // The sustained amplitude envelope on the amplifier.
    v.amplitude.modulated = true;
    v.amplitude.stride = 0;
    v.amplitude.mod[0] = amplitude;

    // The frame position follows the constant frame start.
    v.osc1().frame_position.value = e.knob_value[28];
    v.restart_pending = false;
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
        e.frame_publish_flag = true;
        e.fm_sub_block = e.options[229].on ? 4 : 16;
        e.filter_sub_block = 4;
        Feed_Chunk(index, n);
        if (hook) hook(e, index, n, chunkIndex);
        e.Process_OSCs(index, n, index == e.shown_voice);
        out.left.insert(out.left.end(), e.voice_left, e.voice_left + n);
        out.right.insert(out.right.end(), e.voice_right, e.voice_right + n);
        std::memcpy(e.knob_previous, e.knob_value, sizeof(e.knob_value));
        std::memcpy(e.control_previous, e.control_value, sizeof(e.control_value));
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
    delete[] e.frame_buffer;
    e.frame_buffer = buffer;
    e.frame_capacity = n;
    e.frame_count = n;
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
