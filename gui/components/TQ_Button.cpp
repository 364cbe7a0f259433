/*
 * Draws a small arrow or a see-through overlay and records the mouse state that its owner reads.
 * resized shapes the arrow to the button's bounds, and the mouse handlers set hover and pressed,
 * which paint turns into brightness. clicked is raised on a press and not lowered here, so whoever
 * consumes it must clear it.
 */
#include "gui/components/TQ_Button.h"

TQ_Button::TQ_Button(int type) : button_type(type)
{
    arrow.addTriangle(7.0f, 7.0f, 29.0f, 18.0f, 7.0f, 29.0f);
    setSize(600, 400);
}

void TQ_Button::resized()
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    switch (button_type)
    {
    case 1:
        arrow.clear();
        // The half-pixel inset leaves room for the 0.5-wide outline inside the bounds. At 10 x 10
        // the points are (9.5, 0.5), (0.5, 5) and (9.5, 9.5), with the tip on the left.
        arrow.addTriangle(w - 0.5f, 0.5f, 0.5f, h / 2.0f, w - 0.5f, h - 0.5f);
        break;
    case 2:
        arrow.clear();
        arrow.addTriangle(0.5f, 0.5f, w - 0.5f, h / 2.0f, 0.5f, h - 0.5f);
        break;
    case 3:
        arrow.clear();
        arrow.addTriangle(0.5f, h - 0.5f, w / 2.0f, 0.5f, w - 0.5f, h - 0.5f);
        break;
    case 4:
        arrow.clear();
        arrow.addTriangle(0.5f, 0.5f, w / 2.0f, h - 0.5f, w - 0.5f, 0.5f);
        break;
    default:
        break;
    }
}

void TQ_Button::paint(juce::Graphics& g)
{
    if (button_type >= 1 && button_type <= 4)
    {
        const juce::uint8 alpha = pressed ? 255 : (hover ? 153 : 102);
        g.setColour(juce::Colours::white.withAlpha(alpha));
        g.fillPath(arrow);
        // The cast picks the 0 to 255 overload of withAlpha; a plain int would be ambiguous with
        // the float one.
        g.setColour(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x80)));
        g.strokePath(arrow, juce::PathStrokeType(0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    else if (button_type == 0)
    {
        const float opacity = pressed ? 0.4f : (hover ? 0.13f : 0.0f);
        if (opacity > 0.0f) g.fillAll(juce::Colours::white.withAlpha(opacity));
    }
}

void TQ_Button::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void TQ_Button::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void TQ_Button::mouseDown(const juce::MouseEvent&)
{
    pressed = clicked = hover = true;
    repaint();
}

void TQ_Button::mouseUp(const juce::MouseEvent&)
{
    hover = true;
    pressed = false;
    repaint();
}
