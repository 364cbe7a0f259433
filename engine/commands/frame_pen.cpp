/*
 * Turns mouse events in the frame view into pen state, and draws one pen point into a frame of
 * samples. The mouse handler writes no samples: it sets the pressure, target position and pen
 * size, while the draw method picks the tool, computes a window around the point and changes the
 * samples inside it. The two share the copy of the frame taken when a stroke begins, which the
 * stamp tool reads, and the line state, which the handler clears at press and release so that
 * separate strokes are not joined.
 */
#include "engine/command_codes.h"
#include "engine/commands/command_core.h"
#include "engine/host/host_mirror.h"
#include "engine/modulation/modulation.h"
#include "engine/tables/engine_tables.h"
#include "engine/voices/voice_engine.h"

#include <algorithm>
#include <cmath>

// The frame pen: the draw tool applied to one OSC 1 frame at one pen point (called by the chunk
// renderer for every frame a stroke crosses), and the frame view's mouse commands (pen down and
// up, the right-button size drag, pen movement, hover). The pen draws only into the engine's
// current frame set: a set that is replaced is never written through a pointer kept elsewhere.

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
// This also serves as a bit mask for wrapping sample numbers, which works only while the frame
// size is a power of two. The drawing code scales positions by a literal 1024, so the frame size
// cannot be changed here alone.
constexpr int kLastSample = kFrameSize - 1;
constexpr int kFrameViewWidth = 298;
constexpr int kFrameViewHeight = 148;

float clamp_level(float v)
{
    // NaN fails both comparisons and passes through unchanged, here and in clamp01, so callers
    // replace a NaN before clamping.
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

float clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Samples first..last of `frame` get the line that starts at `from` and moves by repeated addition
// of `slope` per sample; clamped when asked.
void write_line(float* frame, int first, int last, float from, float slope, bool clamped)
{
    // Only the written sample is clamped, not the running value, so a line that leaves the range
    // comes back at the right place. Nothing is written when first is above last.
    float v = from;
    for (int k = first; k <= last; ++k)
    {
        frame[k] = clamped ? clamp_level(v) : v;
        v += slope;
    }
}

// Frames of the engine's current set the pen may touch.
int Pen_Frame_Count(const Engine_Tables& tables)
{
    // A capacity of 0 or less sets no limit. The result can be 0 or negative, so callers check it
    // before using it as a divisor.
    int n = tables.frame_count;
    if (tables.frame_capacity > 0 && n > tables.frame_capacity) n = tables.frame_capacity;
    return n;
}
} // namespace

// Returns a pointer into the current frame set, or null when there is no frame. The pointer is
// meant for immediate use, since the set can be replaced.
float* Command_Core::Shown_Pen_Frame()
{
    const int n = Pen_Frame_Count(tables);
    if (tables.frame_buffer == nullptr || n < 1) return nullptr;
    float position = host_mirror.knob_value[28];
    // -1 marks the absence of modulation and must not be added as an offset.
    if (frame_position_modulation != -1.0f) position += frame_position_modulation;
    const float scaled = position * static_cast<float>(n);
    // Clamping before the cast keeps the number within int range, and infinity or NaN picks frame
    // 0. With 4 frames, position 0.6 gives 2.4 and frame 2, position 1.0 wraps to frame 0, and
    // -0.3 gives -1, which the next line turns into 3.
    int f = std::isfinite(scaled) ? static_cast<int>(std::max(-1.0e9f, std::min(1.0e9f, scaled))) % n : 0;
    if (f < 0) f += n;
    return tables.frame_buffer + static_cast<size_t>(f) * kFrameSize;
}

// Returns -1 when no sound is active; the move command tests for that value. The voice number is
// clamped because it indexes an array.
float Command_Core::Frame_Effect_Amount_Modulated() const
{
    if (!voice_engine.sound_active) return -1.0f;
    const int v = std::min(kVoiceCount - 1, std::max(0, voice_engine.shown_voice));
    return voice_engine.effect_display[v];
}

void Command_Core::RV_Draw_Draw_Screen_X_Y_P_S_F_From_Engine(float x, float y, float size, float /*pressure*/,
                                                             int frame)
{
    const int n = Pen_Frame_Count(tables);
    if (tables.frame_buffer == nullptr || n < 1) return;
    // The remainder keeps the sign of the frame number, so -1 with 8 frames stays -1 until 8 is
    // added, giving 7.
    int index = frame % n;
    if (index < 0) index += n;
    float* fr = tables.frame_buffer + static_cast<size_t>(index) * kFrameSize;

    const float tool_value = (host_mirror.control_value[29] + modulation.destination_record[30].mod[0]) * 10.0f;
    // The negated test also stops on NaN, before the cast below. A value of 0.35 scales to 3.5 and
    // selects tool 3; anything that scales below 1 draws nothing.
    if (!(tool_value >= 1.0f)) return;
    const int tool = tool_value >= 9.0f ? 9 : static_cast<int>(tool_value);

    // The pen window G..R around the centre sample F; the centre moves to the middle of a window
    // clipped at either end of the frame.
    const float w = clamp01(x == x ? x : 0.0f);
    // D is half the pen width as a fraction of the frame. A NaN size ends up at the minimum of
    // 0.001, and the continuous line ignores the size altogether.
    const float D = tool == 9 ? 0.0066f : std::max(0.001f, size == size ? std::min(size, 4.0f) : 0.0f);
    // With x 0.5 and D 0.1 the window runs from 409 to 614 around centre 512. With x 0.05 the left
    // edge is -51, so G becomes 0, R is 153 and the centre moves to 0.075, sample 76. E keeps the
    // unclipped edge for the smoothing tool.
    const int E = static_cast<int>((w - D) * 1024.0f);
    const int Er = static_cast<int>((w + D) * 1024.0f);
    const int G = std::max(E, 0);
    const int R = Er >= kLastSample ? kLastSample : Er;
    float c = w;
    if (E <= 0) c = (w + D) / 2.0f;
    if (Er >= kLastSample) c = 1.0f - (1.0f - (w - D)) / 2.0f;
    const int F = std::min(kLastSample, std::max(0, static_cast<int>(c * 1024.0f)));
    // Maps the pen height from 0..1 to a level of -1..1; a NaN height becomes the middle level, 0.
    const float J = 2.0f * clamp01(y == y ? y : 0.5f) - 1.0f;
    // The edge levels are read before any tool writes, since the loops overwrite these samples
    // while still needing the old levels.
    const float A = fr[G];
    const float B = fr[R];

    switch (tool)
    {
    case 1: // bump
    {
        if (F == G || F == R) return;
        // Q makes each half of the window span about one unit. The sine term then rises from 0 at
        // G to 1 near F, and falls back to about 0 at R, so the bump meets the old levels at both
        // edges.
        const float Q = 2.0f / static_cast<float>(R - G);
        for (int k = G; k < F; ++k)
            fr[k] = A + (J - A) * (std::sin(static_cast<float>(k - G) * Q * kPi - kHalfPi) + 1.0f) / 2.0f;
        for (int k = F; k <= R; ++k)
            fr[k] = B + (J - B) * (std::sin((1.0f - static_cast<float>(k - F) * Q) * kPi - kHalfPi) + 1.0f) / 2.0f;
        break;
    }
    case 2: // ramp
        // Each half must hold at least one step, or the slopes below would divide by zero.
        if (F == G || F == R) return;
        // The first line stops one sample short of F, and the second starts there at exactly J.
        write_line(fr, G, F - 1, A, (J - A) / static_cast<float>(F - G), false);
        write_line(fr, F, R, J, (B - J) / static_cast<float>(R - F), false);
        break;
    case 3: // arc
    {
        if (F == G || F == R) return;
        const float Q = 2.0f / static_cast<float>(R - G);
        for (int k = G; k < F; ++k)
        {
            // u runs from -1 at the left edge to about 0 at the centre, so the root follows a
            // quarter circle from A up to J. The max guards against a slightly negative number
            // from rounding.
            const float u = static_cast<float>(k - G) * Q - 1.0f;
            fr[k] = u > -1.0f ? A + (J - A) * std::sqrt(std::max(0.0f, 1.0f - u * u)) : A;
        }
        // The loop stops before R, so the last sample of the window keeps its old level.
        for (int k = F; k < R; ++k)
        {
            const float u = -static_cast<float>(k - F) * Q;
            fr[k] = u > -1.0f ? B + (J - B) * std::sqrt(std::max(0.0f, 1.0f - u * u)) : J;
        }
        break;
    }
    case 4: // fill
        if (F == G || R < G) return;
        for (int k = G; k <= R; ++k)
            fr[k] = clamp_level(J);
        break;
    case 5: // straighten
        if (F == G || R < G) return;
        write_line(fr, G, R, A, R == G ? 0.0f : (B - A) / static_cast<float>(R - G), false);
        break;
    case 6: // noise
    {
        if (F == G || F == R) return;
        auto draw = [this]() { return static_cast<float>(pen_random.next() & 1023) / 1024.0f; };
        float z = A;
        // The noise is added to the existing samples and grows with the distance of the ramp from
        // A. With A 0 and J 1, the offset approaches 0.05 either way near F and is zero at G.
        const float up = (J - A) / static_cast<float>(F - G);
        for (int k = G; k < F; ++k, z += up)
            fr[k] = clamp_level(fr[k] + std::fabs(z - A) * (draw() - 0.5f) * 0.1f);
        z = J;
        // On this side the strength is 1 at the centre and falls as the ramp moves away from J;
        // with J 1 and B 0 it reaches about zero at R.
        const float down = (B - J) / static_cast<float>(R - F);
        for (int k = F; k <= R; ++k, z += down)
            fr[k] = clamp_level(fr[k] + (1.0f - std::fabs(z - J)) * (draw() - 0.5f) * 0.1f);
        break;
    }
    case 7: // stamp of the frame as it was when the stroke began, stretched by 1 / D
    {
        if (F <= G) return;
        const float stretch = 1.0f / (D * 1024.0f);
        // The sample number divided by D picks the source, wrapped to the frame: with D 0.5,
        // sample 600 reads 1200, which wraps to 176. Reading the saved copy keeps repeated points
        // from stamping their own output. The level J scales the result, so the middle height
        // writes zeros and the lower half inverts the wave.
        for (int k = G; k <= R; ++k)
            fr[k] = stroke_start_frame[static_cast<int>(static_cast<float>(k) * stretch * 1024.0f) & kLastSample] * J;
        break;
    }
    case 8: // smooth: two passes of straight segments over the window, wrapping round the frame
    {
        if (F == G || F == R || F == E) return;
        const float O = D * 1024.0f;
        // The segment count times the part is 2 in both calls, so each pass covers the whole
        // window of twice O. With O at 100, the first pass uses segments of 5 samples and the
        // second segments of 2.
        auto pass = [&](int segments, float part)
        {
            for (int j = 0; j < segments; ++j)
            {
                const int a = E + static_cast<int>(static_cast<float>(j) * O * part);
                const int b = E + static_cast<int>(static_cast<float>(j + 1) * O * part);
                // In a narrow window a segment can be shorter than one sample; skipping it also
                // avoids dividing by zero.
                if (b <= a) continue;
                // The mask wraps a negative position to the end of the frame, so -1 reads the last
                // sample. Sample b is left for the next segment to start from, which keeps the
                // segments joined.
                float v = fr[a & kLastSample];
                const float s = (fr[b & kLastSample] - v) / static_cast<float>(b - a);
                for (int k = a; k < b; ++k)
                {
                    v = clamp_level(v);
                    fr[k & kLastSample] = v;
                    v += s;
                }
            }
        };
        pass(40, 0.05f);
        pass(100, 0.02f);
        break;
    }
    default: // 9: continuous line, joined to the previous point of the stroke
    {
        if (F == G) return;
        if (line_valid)
        {
            // If the previous point lies to the left, a line runs from its left edge to the new
            // window; otherwise one runs from the new right edge to the old one. A previous left
            // edge of 100 at level 0 and a new one of 200 at 0.5 give a slope of 0.005 per sample.
            if (line_left < G)
                write_line(fr, line_left, G, line_level, (J - line_level) / static_cast<float>(G - line_left), true);
            else if (line_left > G && line_right >= R)
                write_line(fr, R, line_right, J,
                           line_right == R ? 0.0f : (line_level - J) / static_cast<float>(line_right - R), true);
        }
        for (int k = G; k <= R; ++k)
            fr[k] = clamp_level(J);
        line_valid = true;
        line_level = J;
        line_left = G;
        line_right = R;
        break;
    }
    }
}

void Command_Core::Command_614_622_Frame_View_Mouse(COMMAND_POST* post)
{
    // Only pen down and pen movement depend on this. Releases, the size drag and hover work
    // regardless, so a stroke can still be ended after the page or zone changes.
    const bool pen_allowed = current_page == 0 && tables.zone_on[1] != 0;
    switch (post->code)
    {
    case cmd::FrameViewLeftDown:
    {
        if (!pen_allowed) return;
        // The copy is taken only while the pen is up, so the test must come before the pressure is
        // set. A second press during a stroke keeps the first copy.
        if (pen_pressure == 0.0f)
            if (const float* shown = Shown_Pen_Frame()) std::copy(shown, shown + kFrameSize, stroke_start_frame);
        pen_pressure = 1.0f;
        host_mirror.control_value[32] = 1.0f;
        if (oc_param[32] != -1) poster.post_value(cmd::ControlValue, 32, 1.0f, 32);
        redraw_oscillator(true);
        line_valid = false;
        break;
    }
    case cmd::FrameViewRightDown:
        size_drag_state = 1;
        size_drag_start_y = post->i2;
        size_drag_start_value = host_mirror.knob_value[30];
        redraw_oscillator(true);
        line_valid = false;
        break;
    case cmd::FrameViewLeftUp:
        pen_pressure = 0.0f;
        // Pen positions lie in 0..1, so -1 cannot be mistaken for a real previous point.
        voice_engine.pen_previous_x = voice_engine.pen_previous_y = -1.0f;
        line_valid = false;
        redraw_oscillator(true);
        break;
    case cmd::FrameViewRightUp:
        size_drag_state = -1;
        line_valid = false;
        redraw_oscillator(true);
        break;
    case cmd::FrameViewMove:
    {
        if (size_drag_state == 1)
        {
            // Dragging down widens the pen; Shift makes the change fine.
            const float d = post->i3 != 0 ? 10000.0f : 225.0f;
            // The offset is measured from the start of the drag, so rounding does not build up
            // over many moves. Starting at 0.3, 45 pixels down add 0.2 and give 0.5; with Shift
            // they add only 0.0045.
            const float v = clamp01(size_drag_start_value + static_cast<float>(post->i2 - size_drag_start_y) / d);
            host_mirror.knob_previous[30] = host_mirror.knob_value[30];
            host_mirror.knob_value[30] = v;
            const int index = host_mirror.knob_to_host[30];
            std::vector<VARN_HOST_PARAM*>* params = host_mirror.host_params;
            if (params != nullptr && index >= 0 && static_cast<size_t>(index) < params->size())
                if (VARN_HOST_PARAM* record = (*params)[static_cast<size_t>(index)])
                    host_mirror.HOST_PARAM_update_parameter_value_from_engine(record, index);
            poster.post_value(cmd::KnobValue, 30, v, 30);
            redraw_oscillator(true);
            // While the size is being dragged, the pen target stays where it was.
            return;
        }
        if (!pen_allowed) return;
        // Half a pixel is added to aim at the pixel's centre: column 149 gives 149.5 / 298, about
        // 0.502. The height is flipped, so row 0 gives about 0.997.
        pen_target_raw_x = clamp01((static_cast<float>(post->i1) + 0.5f) / kFrameViewWidth);
        pen_target_y = clamp01(1.0f - (static_cast<float>(post->i2) + 0.5f) / kFrameViewHeight);
        const float modulated = Frame_Effect_Amount_Modulated();
        if (modulated != -1.0f)
        {
            frame_effect_amount = modulated;
            redraw_oscillator(true);
        }
        const float fx = (host_mirror.control_value[28] + modulation.Get_Frame_Effect_Modulation()) / 0.11111111f;
        // The division spreads a control value of 0..1 over 0..9, so 0.5 gives 4.5 and effect 4,
        // and a full 1 is held at 8. Clamping comes before the cast, and NaN selects 0.
        const int effect =
            fx == fx ? std::min(8, std::max(0, static_cast<int>(std::max(-1.0f, std::min(9.0f, fx))))) : 0;
        pen_target_x = pen_target_raw_x;
        if (effect >= 1 && effect <= 5)
        {
            // The pen lands on the sample the frame effect reads at the pointer.
            const float a = clamp01(modulated != -1.0f ? modulated : frame_effect_amount);
            if (a < 1.0f && tables.zone_on[1] != 0)
            {
                const float p = voice_engine.RV_Process_Effect_Phase_no_verif(pen_target_raw_x, a, 16);
                // A phase outside 0..1, or NaN, puts the pen at the start of the frame.
                pen_target_x = p >= 0.0f && p <= 1.0f ? p : 0.0f;
            }
        }
        redraw_oscillator(true);
        break;
    }
    case cmd::FrameViewEnter:
        // Repeated enter events while already hovering cause no further redraw.
        if (!frame_view_hover)
        {
            frame_view_hover = true;
            redraw_oscillator(true);
        }
        break;
    // Every code without its own case above ends up here and is treated as the pointer leaving.
    default: // leave
        if (frame_view_hover)
        {
            frame_view_hover = false;
            redraw_oscillator(true);
        }
        break;
    }
}
