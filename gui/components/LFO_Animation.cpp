/*
 * Draws a moving marker for the current phase and keeps one pending mouse record. Presses and
 * releases overwrite that record, while a drag fills it only when empty.
 */
#include "gui/components/LFO_Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/command_codes.h"

LFO_Animation::LFO_Animation()
{
    setSize(600, 400);
}

namespace
{
void set_pending(LFO_Animation& layer, int code, const juce::MouseEvent& e)
{
    layer.mouse_pending = true;
    layer.mouse_code = code;
    layer.mouse_x = e.x;
    layer.mouse_y = e.y;
}
} // namespace

void LFO_Animation::mouseDown(const juce::MouseEvent& e)
{
    const juce::ModifierKeys& m = e.mods;
    if (m.isRightButtonDown() || (m.isCtrlDown() && m.isLeftButtonDown()))
        set_pending(*this, cmd::StepEditorRightPress, e);
    else if (m.isLeftButtonDown())
        set_pending(*this, cmd::StepEditorPress, e);
}

void LFO_Animation::mouseDrag(const juce::MouseEvent& e)
{
    // A waiting press or release must not be replaced by the drag that follows it.
    if (!mouse_pending) set_pending(*this, cmd::StepEditorDrag, e);
}

void LFO_Animation::mouseUp(const juce::MouseEvent& e)
{
    set_pending(*this, cmd::StepEditorRelease, e);
}

void LFO_Animation::paint(juce::Graphics& g)
{
    if (!visible) return;
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    // Keeps the fractional part: 2.25 becomes 0.25.
    const float p = phase - std::floor(phase);
    if (shape_index == 17)
    {
        // Snaps to 8-pixel steps: width 600 at phase 0.5 gives 296.
        const float x = std::floor(w * p / 8.0f) * 8.0f;
        g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x4c)));
        g.fillRect(x + 4.0f, 9.0f, 7.0f, h - 10.0f);
        return;
    }
    const float X = p * w;
    // The floor makes L whole, so the exact comparison with 2 below is reliable; speed 0.25 at
    // width 600 gives 152.
    const float L = std::max(std::floor(speed * w + 2.0f), 2.0f);
    const float a = juce::jlimit(0.1f, 1.0f, 0.86f - 0.8f * speed);
    if (L == 2.0f)
    {
        g.setColour(juce::Colours::white.withAlpha(a));
        g.fillRect(X, 0.0f, 1.0f, h);
        return;
    }
    const auto trail = [&](float end)
    {
        g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.0f), end - L, 0.0f,
                                               juce::Colours::white.withAlpha(a), end, 0.0f, false));
        g.fillRect(end - L, 0.0f, L, h);
    };
    trail(std::floor(X));
    // A trail reaching past the left edge is drawn again one width further right, so its tail
    // shows at the right edge.
    if (std::floor(X) - L < 1.0f) trail((p + 1.0f) * w);
}
