/*
 * Turns pointer presses, drags, releases and arrow commands into edits of the LFO that shown_lfo
 * selects. Both command handlers reject an LFO outside 0..4, then sort its shape control into a
 * class that picks the array to edit. A stroke is stateful: the press marks a first point, drags
 * continue from sseq_last_step and sseq_last_value, and the release ends it. Note-sequencer edits
 * go to the pattern assigned to the current sequence key.
 */
#include "engine/command_codes.h"
#include "engine/commands/command_core.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/presets/preset_store.h"
#include "engine/tables/engine_tables.h"

#include <algorithm>
#include <cmath>

// The LFO screen's editing of the shown LFO: strokes drawn into its 16 steps or 140 fine steps,
// note-sequencer cells and random patterns, the pattern length, and the four arrows, which shift
// or transpose by shape class. Coordinates are LFO-screen pixels, x to the right, y downwards.

namespace
{
constexpr int kSteps = Engine_Tables::kLfoStepCount;
constexpr int kFineSteps = Engine_Tables::kLfoFineStepCount;

enum Shape_Class
{
    kBasicShape,
    kStepShape,
    kFineShape,
    kNoteSequencer
};

// Scales the control by 18 and truncates: 0.5 gives 9 (basic), 0.7 gives 12 (step), 0.9 gives 16
// (fine) and 0.95 gives 17 (note sequencer). Zero, negative and NaN controls count as 0.
Shape_Class shape_class(float shape)
{
    const int s = shape > 0.0f ? static_cast<int>(shape * 18.0f) : 0;
    if (s >= 17) return kNoteSequencer;
    if (s == 16) return kFineShape;
    return s >= 11 ? kStepShape : kBasicShape;
}

float clamp_level(float v)
{
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

// Wraps a phase offset into 0 <= v < 1.
float wrap_phase(float v)
{
    v -= std::floor(v);
    // A tiny negative v can round to exactly 1.0 in the subtraction, which would break the
    // half-open range.
    return v >= 1.0f ? 0.0f : v;
}

// Rotates n entries of `values` one place: left moves entry 0 to the end.
template <typename T> void rotate_one(T* values, int n, bool left)
{
    // With n = 0 the right rotation would form a pointer before the array.
    if (n <= 1) return;
    if (left)
        std::rotate(values, values + 1, values + n);
    else
        std::rotate(values, values + n - 1, values + n);
}
} // namespace

// Snaps a level to one of 37 steps from -1 to 1 while Shift or Alt is held. With Shift it also
// writes send knobs, so a call can change more than the value it returns.
float Command_Core::RV_Function_Quantize_LFO_SSEQ_Value(float v)
{
    if (!modifier_shift && !modifier_alt) return v;
    if (modifier_shift && shown_lfo >= 0 && shown_lfo <= 4)
        // A send to a coarse tuning at 0.75 makes one level one semitone of the coarse range.
        for (int slot = 0; slot < 3; ++slot)
        {
            const int d = tables.lfo_send_destination[shown_lfo][slot];
            if (d == 23 || d == 36 || d == 41) host_mirror.set_knob(true, 3 * shown_lfo + slot, 0.75f);
        }
    // The factor 36.5 keeps both ends reachable: v = -1 gives 0, v = 0 gives 18 (0.0 again) and v
    // = 1 gives 36.
    int i = static_cast<int>((v * 0.5f + 0.5f) * 36.5f);
    i = std::min(36, std::max(0, i));
    // Shift moves ten of the steps to a neighbour: v = -0.5 gives step 9, which becomes 10 and
    // returns about -0.444.
    if (modifier_shift)
    {
        static const int kFrom[] = {2, 4, 8, 9, 11, 14, 16, 20, 21, 23};
        static const int kTo[] = {3, 3, 7, 10, 10, 15, 15, 19, 22, 22};
        for (int k = 0; k < 10; ++k)
            if (i == kFrom[k])
            {
                i = kTo[k];
                break;
            }
    }
    return (static_cast<float>(i) / 36.0f - 0.5f) * 2.0f;
}

namespace
{
// One drawn point into `values` (n entries) at step `step` with the raw level b: steps skipped since
// the last point take the straight line between the two points.
template <typename Quantise>
void draw_point(float* values, int step, float b, bool first, int& last_step, float& last_value, Quantise quantise)
{
    // On a first point last_step still belongs to an earlier stroke, so no line may be drawn from
    // it.
    if (!first && std::abs(step - last_step) > 1)
    {
        // From step 2 at 0.0 to step 5 at 0.6 the slope is 0.2, so steps 3 and 4 get 0.2 and 0.4.
        // Leftward strokes work too, as both differences change sign.
        const float d = (last_value - b) / static_cast<float>(last_step - step);
        const int dir = step > last_step ? 1 : -1;
        for (int m = last_step + dir; m != step; m += dir)
            values[m] = quantise(clamp_level(last_value + d * static_cast<float>(m - last_step)));
    }
    // The raw level is kept, not the clamped or quantised one, so the next line starts where the
    // pointer was, even outside the screen's height.
    last_value = b;
    last_step = step;
    values[step] = quantise(clamp_level(b));
}
} // namespace

// Steps are 8.5 pixels wide, so x = 20 edits step 2, and points beyond either side edit the end
// steps. The level runs from 1 at y = 0 to -1 at y = sseq_height, which must not be zero.
void Command_Core::RV_Function_LFO_SSEQ(int x, int y)
{
    if (shown_lfo < 0 || shown_lfo > 4) return;
    const int n = std::min(kSteps - 1, std::max(0, static_cast<int>(static_cast<float>(x) / 8.5f)));
    const float b = 1.0f - static_cast<float>(y) / static_cast<float>(sseq_height) * 2.0f;
    draw_point(tables.lfo_step[shown_lfo], n, b, sseq_first_point == 1, sseq_last_step, sseq_last_value,
               [this](float v) { return RV_Function_Quantize_LFO_SSEQ_Value(v); });
}

// Uses one fine step per pixel, so x is the index itself once held to 0..139.
void Command_Core::RV_Function_LFO_SSEQ_FINE(int x, int y)
{
    if (shown_lfo < 0 || shown_lfo > 4) return;
    const int n = std::min(kFineSteps - 1, std::max(0, x));
    const float b = 1.0f - static_cast<float>(y) / static_cast<float>(sseq_height) * 2.0f;
    draw_point(tables.lfo_fine_step[shown_lfo], n, b, sseq_first_point == 1, sseq_last_step, sseq_last_value,
               [this](float v) { return RV_Function_Quantize_LFO_SSEQ_Value(v); });
}

// The caller must have checked shown_lfo, which indexes the tables unclamped here. A press either
// fills the whole pattern at random or edits one step.
void Command_Core::Note_Sequencer_Press(int x, int y)
{
    const int lfo = shown_lfo;
    const int key = std::min(Engine_Tables::kSequenceCount - 1, std::max(0, modulation.sequence_key[lfo]));
    const int p = std::min(Engine_Tables::kSequenceCount - 1, std::max(0, preset_store.seq_key_pattern[lfo][key]));
    int8_t* note = tables.seq_note[lfo][p];
    int8_t* octave = tables.seq_octave[lfo][p];
    int8_t* flag = tables.seq_flag[lfo][p];
    uint8_t* velocity = tables.seq_velocity[lfo][p];

    // This button zone overlaps the note grid at y = 7 and 8, so it is tested first and returns
    // before the grid code.
    if (x >= 82 && x <= 131 && y >= -1 && y <= 8)
    {
        RandomSource& random = pattern_random;
        random.seed(static_cast<uint32_t>(seed_clock()));
        auto even_length = [](int n) { return n == 3 || n == 4 || n == 6 || n == 8 || n == 12 || n == 16; };
        int length = random.next() % 14 + 3;
        while (!modifier_shift && !even_length(length))
            length = random.next() % 14 + 3;
        tables.seq_pattern_length[lfo][p] = static_cast<uint8_t>(length);
        for (int k = 0; k < kSteps; ++k)
        {
            // A draw of 72..99 makes a rest, about 28 in 100, but step 0 always gets a note. All
            // 16 steps are filled, including those past the pattern length.
            if (k > 0 && random.next() % 100 > 71)
            {
                note[k] = -1;
                velocity[k] = 127;
                octave[k] = 0;
                continue;
            }
            int n = random.next() % 13;
            if (!modifier_shift && !(n == 0 || n == 1 || n == 3 || n == 5 || n == 6 || n == 7 || n == 8 || n == 10))
                n = 0;
            note[k] = static_cast<int8_t>(n);
            velocity[k] = static_cast<uint8_t>(random.next() % 110 + 17);
            octave[k] = static_cast<int8_t>(random.next() % 5 - 2);
            flag[k] = random.next() % 2 == 0 ? -1 : 1;
        }
        return;
    }

    // x = 30 gives step 3; a point far to the left would give a negative index without the
    // separate test.
    const int k = x < 6 ? 0 : std::min((x - 6) / 8, kSteps - 1);
    if (y >= 7 && y <= 75)
    {
        // With Shift, y = 11 sets velocity 127, y = 43 sets 64 and y = 75 sets 0. Without it, a
        // rest takes the note under the pointer, from 12 at the top to 0 at the bottom, and an
        // existing note becomes a rest.
        if (modifier_shift)
            velocity[k] = static_cast<uint8_t>(127 - std::min(127, std::max(0, 127 * (y - 11) / 64)));
        else if (note[k] < 0)
            note[k] = static_cast<int8_t>(std::min(12, std::max(0, 12 - (y - 11) / 5)));
        else
            note[k] = -1;
    }
    else if (y >= 76 && y <= 82)
        octave[k] = static_cast<int8_t>(octave[k] >= 2 ? -2 : octave[k] + 1);
    else if (y >= 83 && y <= 88)
        flag[k] = flag[k] == 1 ? -1 : 1;
}

void Command_Core::Command_604_607_Step_Editor(COMMAND_POST* post)
{
    if (shown_lfo < 0 || shown_lfo > 4) return;
    const Shape_Class kind = shape_class(host_mirror.control_value[10 + shown_lfo]);
    const bool steps = kind == kStepShape || kind == kFineShape;
    auto draw = [&](int x, int y)
    {
        if (kind == kStepShape)
            RV_Function_LFO_SSEQ(x, y);
        else
            RV_Function_LFO_SSEQ_FINE(x, y);
    };

    switch (post->code)
    {
    case cmd::StepEditorPress:
        if (steps)
        {
            sseq_drawing = 1;
            // Must be set before draw, which reads it to decide whether to join this point to the
            // last one.
            sseq_first_point = 1;
            draw(post->i1, post->i2);
        }
        else if (kind == kNoteSequencer)
            Note_Sequencer_Press(post->i1, post->i2);
        else
            return;
        lfo_screen_repaint();
        Post_LFO_Snapshot(shown_lfo);
        break;
    case cmd::StepEditorRightPress:
    {
        if (kind != kNoteSequencer) return;
        const int key = std::min(Engine_Tables::kSequenceCount - 1, std::max(0, modulation.sequence_key[shown_lfo]));
        const int p =
            std::min(Engine_Tables::kSequenceCount - 1, std::max(0, preset_store.seq_key_pattern[shown_lfo][key]));
        const int n = (post->i1 - 6) / 8; // truncated toward zero, as the pixel grid is read
        // Pixel 54 gives n = 6 and length 7; clamping before adding 1 keeps the length in 1..16.
        tables.seq_pattern_length[shown_lfo][p] = static_cast<uint8_t>(std::min(15, std::max(0, n)) + 1);
        Post_LFO_Snapshot(shown_lfo);
        lfo_screen_repaint();
        break;
    }
    case cmd::StepEditorDrag:
        if (!steps || sseq_drawing != 1) return;
        sseq_first_point = 0;
        draw(post->i1, post->i2);
        lfo_screen_repaint();
        break;
    default: // release
        if (!steps) return;
        sseq_drawing = 0;
        sseq_first_point = 0;
        break;
    }
}

void Command_Core::Command_609_612_Step_Arrows(COMMAND_POST* post)
{
    if (shown_lfo < 0 || shown_lfo > 4) return;
    const int lfo = shown_lfo;
    const bool left = post->code == cmd::StepArrowLeft;
    const bool right = post->code == cmd::StepArrowRight;
    const float lift = post->code == cmd::StepArrowUp ? 0.125f : -0.125f;
    auto shift_levels = [&](float* values, int n)
    {
        if (left || right)
        {
            rotate_one(values, n, left);
            return;
        }
        for (int k = 0; k < n; ++k)
        {
            // The clamp is not reversible: 0.95 goes up to 1.0, then down to 0.875.
            const float v = clamp_level(values[k] + lift);
            values[k] = modifier_shift ? RV_Function_Quantize_LFO_SSEQ_Value(v) : v;
        }
    };

    switch (shape_class(host_mirror.control_value[10 + lfo]))
    {
    case kBasicShape:
    {
        static const float kShift[] = {1.0f / 16.0f, -1.0f / 16.0f, 1.0f / 256.0f, -1.0f / 256.0f};
        // The index is the distance from StepArrowLeft, so kShift must follow the order of the
        // arrow codes.
        const int arrow = std::min(3, std::max(0, post->code - cmd::StepArrowLeft));
        preset_store.lfo_phase_shift[lfo] = wrap_phase(preset_store.lfo_phase_shift[lfo] + kShift[arrow]);
        break;
    }
    case kStepShape:
        shift_levels(tables.lfo_step[lfo], kSteps);
        break;
    case kFineShape:
        shift_levels(tables.lfo_fine_step[lfo], kFineSteps);
        break;
    case kNoteSequencer:
    {
        const int key = std::min(Engine_Tables::kSequenceCount - 1, std::max(0, modulation.sequence_key[lfo]));
        const int p = std::min(Engine_Tables::kSequenceCount - 1, std::max(0, preset_store.seq_key_pattern[lfo][key]));
        int8_t* note = tables.seq_note[lfo][p];
        int8_t* octave = tables.seq_octave[lfo][p];
        if (left || right)
        {
            // Only steps inside the pattern length rotate, and the four arrays move together so
            // that each step keeps its note, octave, flag and velocity.
            const int n = std::min<int>(kSteps, tables.seq_pattern_length[lfo][p]);
            rotate_one(note, n, left);
            rotate_one(octave, n, left);
            rotate_one(tables.seq_flag[lfo][p], n, left);
            rotate_one(tables.seq_velocity[lfo][p], n, left);
            break;
        }
        const bool up = lift > 0.0f;
        for (int k = 0; k < kSteps; ++k)
        {
            if (note[k] < 0) continue;
            // Going up, note 11 or 12 becomes 0 one octave higher. Octaves stay within -2..2, so
            // at the limit only the note wraps.
            if (up && note[k] >= 11)
            {
                note[k] = 0;
                if (octave[k] < 2) ++octave[k];
            }
            else if (!up && note[k] == 0)
            {
                note[k] = 11;
                if (octave[k] > -2) --octave[k];
            }
            else
                note[k] = static_cast<int8_t>(note[k] + (up ? 1 : -1));
        }
        break;
    }
    }
    Post_LFO_Snapshot(lfo);
    lfo_screen_repaint();
}
