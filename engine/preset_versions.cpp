#include "formats/preset_image.h"

#include <cmath>

// Older files stored some values on other scales and the modulation destinations under other
// numbers. A file of version v enters at the first step that applies to v and runs every later
// step; versions 13 and up need nothing.

namespace
{
// Envelope time knobs (attack, hold, decay, release of envelopes A..C).
const int kEnvelopeTimeKnobs[] = {38, 39, 40, 42, 44, 45, 46, 48, 50, 51, 52, 54};

// Destinations of files up to version 3 (0..22) as they are numbered today.
const int32_t kVersion3Destinations[23] = {0,  22, 23, 25, 26, 27, 29, 31, 32, 33, 34, 35,
                                           36, 38, 40, 41, 43, 45, 74, 73, 75, 76, 80};

// Destinations of files up to version 12 (1..29) as they are numbered today; 30..45 named MIDI
// routings that no longer exist.
int32_t renumbered_destination(int32_t d)
{
    static const int32_t kLow[17] = {22, 23, 25, 26, 27, 29, 31, 32, 33, 34, 35, 36, 38, 40, 41, 43, 45};
    static const int32_t kHigh[11] = {74, 73, 75, 76, 79, 80, 81, 82, 83, 84, 88};
    if (d == 1) return 1;
    if (d >= 2 && d <= 18) return kLow[d - 2];
    if (d >= 19 && d <= 29) return kHigh[d - 19];
    return 0;
}

// Scale of an envelope send amount by its (old) destination 1..29: levels and pitches keep their
// full range, everything else was twice as strong.
float send_factor(int32_t d)
{
    static const float kFactors[20] = {0.5f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                                       0.5f, 1.0f, 1.0f, 0.5f, 1.0f, 1.0f, 0.5f, 0.5f, 1.0f, 1.0f};
    if (d >= 1 && d <= 20) return kFactors[d - 1];
    if (d >= 21 && d <= 29) return 0.5f;
    return 1.0f;
}

template <typename F> void for_each_destination(Preset_Image& image, F f)
{
    for (auto& row : image.lfo_send_destination)
        for (int32_t& d : row)
            f(d);
    for (auto& row : image.envelope_send_destination)
        for (int32_t& d : row)
            f(d);
}

int32_t envelope_destination(const Preset_Image& image, int send)
{
    return image.envelope_send_destination[send / 3][send % 3];
}
} // namespace

void convert_older_preset_image(Preset_Image& image, int32_t version)
{
    if (version >= 13) return;
    float* knob = image.knob;
    float* control = image.control;
    bool renumbered = false;

    if (version <= 2)
    {
        for (int k = 0; k < kPresetLfoCount; ++k)
            if (static_cast<int>(control[10 + k] * 18.0f) == 4)
            {
                control[10 + k] -= 0.08f;
                image.lfo_phase_shift[k] = 0.25f;
            }
        for (int k : {41, 47, 53})
            knob[k] = std::exp((knob[k] - 1.0f) * 10.0f);
        for (int k : kEnvelopeTimeKnobs)
            knob[k] *= 0.625f;
        if (knob[60] > 0.0f && knob[60] < 0.2f) knob[60] = knob[60] <= 0.1f ? 0.0f : 2.0f * (knob[60] - 0.1f);
    }
    if (version <= 3)
    {
        for_each_destination(image,
                             [](int32_t& d)
                             {
                                 if (d >= 0 && d <= 22) d = kVersion3Destinations[d];
                             });
        // These numbers are today's already; renumbering them again would drop every route
        // above 45, the amplifier among them.
        renumbered = true;
    }
    if (version <= 4)
    {
        float factor = 1.0f;
        for (int s = 0; s < 9; ++s)
        {
            const int32_t d = envelope_destination(image, s);
            if (s == 0)
                factor = send_factor(d);
            else if (d >= 1 && d <= 29 && send_factor(d) == 0.5f)
                factor = 0.5f;
            knob[15 + s] = factor * (knob[15 + s] - 0.5f) + 0.5f;
        }
    }
    if (version <= 5)
    {
        for (int s = 0; s < 9; ++s)
        {
            const int32_t d = envelope_destination(image, s);
            const bool unipolar = d == 1 || d == 2 || d == 12 || d == 15 || d == 19 || d == 20 || d == 23 || d == 26;
            if (unipolar && knob[15 + s] < 0.5f) knob[15 + s] = 0.5f;
        }
        for (int c = 15; c <= 19; ++c)
        {
            const int i = static_cast<int>(control[c] * 30.0f);
            if (i < 0)
                control[c] = 21.5f / 44.0f;
            else if (i <= 28)
                control[c] = (static_cast<float>(i) + 0.5f) / 44.0f;
            else
                control[c] = 0.875f;
        }
    }
    if (version <= 6)
        for (int c = 15; c <= 19; ++c)
        {
            const int i = static_cast<int>(control[c] * 44.0f);
            if (i < 0)
                control[c] = 32.5f / 44.0f;
            else if (i > 43)
                control[c] = 10.5f / 44.0f;
            else
                control[c] = (static_cast<float>((i + 11) % 44) + 0.5f) / 44.0f;
        }
    if (version <= 7)
    {
        control[26] = 1.0f;
        control[36] = 1.0f;
        control[40] = 1.0f;
    }
    if (version <= 8) control[26] = knob[60] > 0.0f ? 1.0f : 0.0f;
    if (version <= 9)
    {
        for (int k : kEnvelopeTimeKnobs)
            knob[k] = std::sqrt(std::sqrt(knob[k]));
        for (int c = 10; c <= 14; ++c)
        {
            const int i = static_cast<int>(control[c] * 13.0f);
            if (i <= 0)
                control[c] = 0.5f / 18.0f;
            else if (i <= 6)
                control[c] = (static_cast<float>(i) + 0.5f) / 18.0f;
            else if (i <= 11)
                control[c] = (static_cast<float>(i) + 4.5f) / 18.0f;
            else
                control[c] = 17.5f / 18.0f;
        }
    }
    if (version <= 12 && !renumbered) for_each_destination(image, [](int32_t& d) { d = renumbered_destination(d); });
}
