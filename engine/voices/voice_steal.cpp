#include "engine/block/block_state.h"
#include "engine/modulation/modulation.h"
#include "engine/voices/voice_engine.h"

#include <algorithm>
#include <cmath>

// Voice stealing without clicks: a stolen voice is faded out with a smooth (C1) curve over about
// 3 ms, starting at the sample of the note that takes it; a note that finds no free voice waits
// for that fade and then starts on the voice at the sample where the fade ends.

int Voice_Engine::Steal_Victim(bool anyVoice) const
{
    const int amp = modulation.Amplitude_Envelope();
    int best = -1;
    int bestRank = 0;
    double bestKey = 0.0;
    for (int v = 0; v < kVoiceCount; ++v)
    {
        const Voice& voice = voices[v];
        if (!voice.active || voice.steal.note >= 0) continue; // free, or promised to a note already
        int rank;
        double key;
        if (voice.steal.length > 0)
        {
            if (!anyVoice) continue;
            rank = 0; // already fading: the one that ends first
            key = static_cast<double>(voice.steal.due);
        }
        else if (voice.releasing && !anyVoice)
        {
            continue;
        }
        else if (voice.releasing || !voice.envelopes[amp].gate)
        {
            rank = 1; // its key is released: the quietest
            const Envelope_Unit& env = voice.envelopes[amp];
            const float q = env.stage == 7 ? env.level_scale : 1.0f;
            key = static_cast<double>(env.output.value) * q * modulation.Envelope_Level_Scale(v, amp);
        }
        else
        {
            rank = 2; // held: the oldest (ages count down; capped ones count as equal)
            key = static_cast<double>(std::min(voice.age, kStealAgeCap));
        }
        if (best < 0 || rank < bestRank || (rank == bestRank && key < bestKey))
        {
            best = v;
            bestRank = rank;
            bestKey = key;
        }
    }
    return best;
}

bool Voice_Engine::Steal_Fade_Start(int v, long offset)
{
    Voice& voice = voices[v];
    // A voice that would only begin at or after the new note's sample was never heard.
    if (voice.start_offset >= offset) return false;
    voice.releasing = true;
    if (voice.steal.length > 0) return true;
    voice.steal.length = std::max<int64_t>(1, std::llround(kStealFadeSeconds * block_state.sample_rate));
    voice.steal.due = offset + voice.steal.length;
    return true;
}

void Voice_Engine::Steal_For_Note(int note, long offset, float velocity, int glide)
{
    int v = Steal_Victim(true);
    if (v < 0)
    {
        // Every voice already waits for a note: the one whose fade ends first takes this newer one.
        for (int w = 0; w < kVoiceCount; ++w)
            if (voices[w].steal.length > 0 && (v < 0 || voices[w].steal.due < voices[v].steal.due)) v = w;
        if (v < 0) return;
    }
    if (!Steal_Fade_Start(v, offset))
    {
        voices[v].active = false;
        voices[v].steal = Voice_Steal();
        Set_New_Voice(v, offset, note, velocity, glide, 0.0f, true);
        last_allocated_voice = v;
        return;
    }
    Voice_Steal& s = voices[v].steal;
    s.note = note;
    s.velocity = velocity;
    s.glide = glide;
    s.detune = 0.0f;
    s.last_of_stack = true;
    s.release = -1;
    // The glide bookkeeping runs in note order: this note is the latest one started.
    s.glide_from = glide_from_note == -1 ? note : glide_from_note;
    glide_from_note = note;
    last_allocated_voice = v;
}

void Voice_Engine::Steal_Fade_Apply(int v, long n)
{
    const Voice_Steal& s = voices[v].steal;
    if (s.length <= 0) return;
    const int64_t begin = s.due - s.length;
    const float inverse = 1.0f / static_cast<float>(s.length);
    for (long i = std::max<int64_t>(0, std::min<int64_t>(begin, n)); i < n; ++i)
    {
        float g = 0.0f;
        if (i < s.due)
        {
            const float x = static_cast<float>(s.due - i) * inverse; // 1 at the fade's start
            g = x * x * (3.0f - 2.0f * x);
        }
        voice_left[i] *= g;
        voice_right[i] *= g;
    }
}

void Voice_Engine::Steal_Finish(int v, float** out, long offset, long n)
{
    Voice& voice = voices[v];
    Voice_Steal& s = voice.steal;
    if (s.length <= 0) return;
    if (s.due > n && voice.active)
    {
        s.due -= n;
        return;
    }
    // The stolen note is over: faded out, or its amplifier envelope ended first.
    const int64_t start = std::max<int64_t>(0, s.due);
    const Voice_Steal waiting = s;
    s = Voice_Steal();
    voice.active = false;
    voice.releasing = false;
    if (waiting.note < 0) return;

    const int32_t latest = glide_from_note;
    glide_from_note = waiting.glide_from;
    const bool inThisChunk = start < n;
    Set_New_Voice(v, static_cast<long>(inThisChunk ? start : start - n), waiting.note, waiting.velocity, waiting.glide,
                  waiting.detune, waiting.last_of_stack);
    glide_from_note = latest;
    if (!voice.active) return; // no envelope reaches the amplifier
    if (waiting.release >= 0)
        for (Envelope_Unit& e : voice.envelopes)
        {
            e.gate = false;
            e.release_start = waiting.release;
        }
    if (inThisChunk)
    {
        first_voice_pending = false;
        Render_Voice(v, out, offset, n);
    }
}
