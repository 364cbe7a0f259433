/*
 * Records mouse events in plain fields for a reader outside these methods and paints the pen
 * guides and the frame curve. The handlers set `mouse_event` but never clear it, and they request
 * no repaint. Painting depends on fields filled in from outside: the pen values, `points` and
 * `point_step`.
 */
#include "gui/components/Frame_View_Animation.h"

#include <algorithm>

Frame_View_Animation::Frame_View_Animation(GUI_Exchange* shared) : exchange(shared)
{
    setSize(296, 148);
}

namespace
{
bool is_right_press(const juce::ModifierKeys& m)
{
    return m.isRightButtonDown() || (m.isCtrlDown() && m.isLeftButtonDown());
}
} // namespace

void Frame_View_Animation::mouseMove(const juce::MouseEvent& e)
{
    mouse_event = true;
    mouse_moved = true;
    mouse_x = e.x;
    mouse_y = e.y;
    shift_held = e.mods.isShiftDown();
}

void Frame_View_Animation::mouseDrag(const juce::MouseEvent& e)
{
    // A drag counts as a move and leaves the button flags alone, so `left_down` from the press
    // stays set while dragging.
    mouseMove(e);
}

void Frame_View_Animation::mouseEnter(const juce::MouseEvent& e)
{
    mouse_event = true;
    mouse_moved = false;
    mouse_x = e.x;
    mouse_y = e.y;
    // Entering drops button flags left over from an earlier visit.
    left_down = right_down = left_up = right_up = false;
    mouse_entered = true;
    mouse_exited = false;
    shift_held = e.mods.isShiftDown();
}

void Frame_View_Animation::mouseExit(const juce::MouseEvent&)
{
    mouse_event = true;
    mouse_entered = false;
    mouse_exited = true;
}

void Frame_View_Animation::mouseDown(const juce::MouseEvent& e)
{
    record_button(e, true);
}

void Frame_View_Animation::mouseUp(const juce::MouseEvent& e)
{
    record_button(e, false);
}

void Frame_View_Animation::record_button(const juce::MouseEvent& e, bool press)
{
    // A release's modifiers still hold the button released.
    const bool right = is_right_press(e.mods);
    mouse_event = true;
    // A release keeps `mouse_moved`, so a press with movement can still be told from a plain
    // click.
    if (press) mouse_moved = false;
    mouse_x = e.x;
    mouse_y = e.y;
    // Exactly one of the four button flags is set after each press or release.
    left_down = press && !right;
    right_down = press && right;
    left_up = !press && !right;
    right_up = !press && right;
    mouse_entered = mouse_exited = false;
    shift_held = e.mods.isShiftDown();
}

void Frame_View_Animation::paint(juce::Graphics& g)
{
    if (!view_enabled || points == nullptr) return;
    const int w = getWidth(), h = getHeight();
    if (pen_shown && pen_tool != 0)
    {
        const float px = static_cast<float>(static_cast<int>(pen_x * static_cast<float>(w)));
        // `pen_y` grows upwards while pixels grow downwards: at height 148, 0.5 gives 74 + 3 = 77.
        const float py = static_cast<float>(static_cast<int>((1.0f - pen_y) * static_cast<float>(h)) + 3);
        if (pen_tool >= 1 && pen_tool <= 8)
        {
            // `pen_size` is half the band's width as a share of the view: 0.1 of 296 pixels
            // reaches 29.6 to each side, cut at the view's edges.
            const float hw = pen_size * static_cast<float>(w);
            const float left = std::max(0.0f, px - hw);
            const float right = px + hw < static_cast<float>(w) ? px + hw : static_cast<float>(w - 1);
            g.setColour(juce::Colours::lightyellow.withAlpha(0.06f));
            g.fillRect(static_cast<int>(left), 1, static_cast<int>(right) - static_cast<int>(left), h - 2);
            g.setColour(juce::Colours::lightyellow.withAlpha(0.2f));
            g.drawLine(left, 1.0f, left, static_cast<float>(h - 2), 1.5f);
            g.drawLine(right, 1.0f, right, static_cast<float>(h - 2), 1.5f);
        }
        g.setColour(juce::Colour(0xff4c282d));
        g.drawVerticalLine(static_cast<int>(px), 1.0f, static_cast<float>(h - 2));
        g.drawHorizontalLine(static_cast<int>(py), 1.0f, static_cast<float>(w - 2));
    }
    g.setColour(juce::Colours::white);
    // A step of 0 would leave x standing still and draw all the points in one column.
    const int step = std::max(1, point_step);
    float x = static_cast<float>(step - 1);
    // The first value is held flat up to x = step - 1; with step 2 the following points lie at x =
    // 3, 5 and so on. The values are used directly as y pixels.
    g.drawLine(0.0f, points[0], x, points[0], 1.8f);
    float y = points[0];
    for (int i = 1; i < kPoints && x + static_cast<float>(step) < static_cast<float>(kPoints); ++i)
    {
        const float nx = x + static_cast<float>(step);
        g.drawLine(x, y, nx, points[static_cast<size_t>(i)], 1.8f);
        x = nx;
        y = points[static_cast<size_t>(i)];
    }
}
