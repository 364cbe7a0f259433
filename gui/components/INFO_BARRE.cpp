/*
 * Chooses one line of text from the bar's state, paints it, and turns drags on the slider into a
 * stored value and host parameter changes. Painting goes through shown_line(), whose result also
 * says whether the slider is drawn. The mouse handlers reach the frame-start knob through the
 * parent window and remember it only when this bar opened its gesture.
 */
#include "gui/components/INFO_BARRE.h"

#include <cmath>

#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/KNOB.h"
#include "gui/components/paint_support.h"

INFO_BARRE::INFO_BARRE(GUI_Exchange* shared) : exchange(shared)
{
    setSize(600, 400);
}

INFO_BARRE::~INFO_BARRE()
{
    stopTimer();
    // Closes the gesture when the bar is destroyed in mid-drag; the safe pointer reads null if the
    // knob went first.
    if (gesture_knob != nullptr) gesture_knob->end_host_gesture();
    background_image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

void INFO_BARRE::RV_Print_RED(const char* text, int number, juce::Graphics& g)
{
    juce::String line = juce::String::fromUTF8(text);
    if (number >= 0) line << number;
    g.setColour(juce::Colours::white);
    g.setFont(gui_paint::font(static_cast<float>(getHeight()), false, 0.8f));
    g.drawText(line, 3, 0, getWidth(), getHeight(), juce::Justification::centredLeft, false);
}

INFO_BARRE::Line INFO_BARRE::shown_line() const
{
    if (drag_hint) return {"PLEASE DRAG AND DROP TO DESTINATION."};
    if (info_text != nullptr && info_text[0] != 0) return {juce::String::fromUTF8(info_text.get())};
    switch (page)
    {
    case 0:
        if (!oscillator_on) return {"OSC 1 DISABLED"};
        {
            const int n = frame_count < 1 ? 1 : frame_count;
            // With 10 frames, position 0.35 gives 3. The remainder wraps position 1.0 to frame 0,
            // and keeping n at 1 or more avoids a division by zero.
            return {"FRAME ", static_cast<int>(static_cast<float>(n) * frame_position) % n, true};
        }
    case 1:
        return {"ENVELOPES"};
    case 2:
        return {"OPTION SETTINGS / LFOS"};
    case 3:
        return {"MIDI LEARN"};
    case 4:
        if (preset_name == nullptr) return {};
        {
            const juce::String name = juce::String::fromUTF8(preset_name.get());
            return {"CURRENT PRESET: " + (preset_modified ? "*" + name + "*" : name)};
        }
    default:
        return {};
    }
}

int INFO_BARRE::slider_bar_width() const
{
    float p = frame_position;
    // Exactly 1.0 is left alone so that it gives the full 170 pixels instead of 0; 1.25 wraps to
    // 0.25 and gives 42.
    if (p > 1.0f) p -= std::floor(p);
    return static_cast<int>(p * 170.5f);
}

void INFO_BARRE::paint(juce::Graphics& g)
{
    background_image = ZENDRA_IMAGE(resource_RESOURCES_bmp10012_png);
    g.fillAll(juce::Colour(0xff864f4f));
    g.setColour(juce::Colour(0xffc4a9a9));
    g.drawRect(0, 0, getWidth(), getHeight(), 1);

    const Line line = shown_line();
    if (line.text.isNotEmpty() || line.number >= 0) RV_Print_RED(line.text.toRawUTF8(), line.number, g);
    if (!line.slider) return;
    gui_paint::blit(g, background_image, 120, 3, 173, 13, 161, 271);
    const int bar = slider_bar_width();
    if (bar > 0) gui_paint::blit(g, background_image, 122, 5, bar, 9, 161, 283);
}

KNOB* INFO_BARRE::frame_start_knob() const
{
    const auto* root = dynamic_cast<const Zendra_Synth_GUI*>(getParentComponent());
    return root != nullptr ? root->knob_component[kFrameStartKnob] : nullptr;
}

void INFO_BARRE::mouseDown(const juce::MouseEvent& e)
{
    if (e.x < kSliderLeft || e.x > kSliderRight || e.y < kSliderTop || e.y > kSliderBottom) return;
    slider_dragging = true;
    KNOB* knob = frame_start_knob();
    // A gesture already open belongs to someone else: it is not remembered, so this bar's release
    // cannot close it. The drag still records its slider value.
    if (knob == nullptr || knob->host_gesture_open()) return;
    knob->begin_host_gesture();
    gesture_knob = knob;
}

void INFO_BARRE::mouseDrag(const juce::MouseEvent& e)
{
    if (!slider_dragging) return;
    // The pointer may leave the bar during a drag, hence the clamp; x = 205 gives 85 / 170 = 0.5.
    slider_value = juce::jlimit(0.0f, 1.0f, static_cast<float>(e.x - kSliderLeft) / kSliderTravel);
    slider_moved = true;
    if (gesture_knob != nullptr) gesture_knob->set_host_parameter(slider_value);
}

void INFO_BARRE::mouseUp(const juce::MouseEvent&)
{
    slider_dragging = false;
    if (gesture_knob != nullptr) gesture_knob->end_host_gesture();
    gesture_knob = nullptr;
}
