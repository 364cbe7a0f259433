#pragma once

// The images of the editor, each drawn by one function. Images that lie over the window
// background (knob frames, lights, lit switches, the tube, the meters, the masked zones) take
// their background from the finished skin, so every frame sits seamlessly on its panel.

#include "art_common.h"
#include "lfo_screen_art.h"

namespace art
{

// One text on the window background.
struct Label
{
    juce::String text;
    juce::Rectangle<int> box;
    float height;
    bool bold;
    juce::Colour colour;
    juce::Justification justification = juce::Justification::centred;
    float horizontal_scale = 1.0f;
};

// skin.cpp: the window background with every panel, title and label.
juce::Image draw_skin();
// skin_labels.cpp: every section title and control label, and the rectangles of the controls
// the editor places over the skin.
std::vector<Label> skin_labels();
std::vector<juce::Rectangle<int>> control_rectangles();
// Empty when every label lies inside the window, fits its box and covers no control.
juce::StringArray label_faults(const std::vector<Label>& labels);

// knobs.cpp: the 45- and 32-pixel knob strips and the pitch wheel.
juce::Image knob_strip(const juce::Image& skin, int frame_size);
juce::Image pitch_wheel_strip(const juce::Image& skin);
// Frame f of 0..63 points at this angle in degrees, clockwise from straight up.
inline float knob_angle_degrees(int f)
{
    return -135.0f + (float)f * 270.0f / 63.0f;
}

// sprites.cpp: pictures of lit states drawn over the skin.
juce::Image light_sprites(const juce::Image& skin);
juce::Image switch_sprites(const juce::Image& skin);
juce::Image tube_frames(const juce::Image& skin);
juce::Image master_meter_frames(const juce::Image& skin);
juce::Image masked_zone_atlas(const juce::Image& skin);
juce::Image randomizer_icon();
// Draws the unlit lights, switches, tube, meters and die onto the skin, after the sprites that
// take their background from it are made.
void draw_unlit_controls(juce::Image& skin);
// Darkening of a switched-off zone: the same as the controls' black mask at 0.57.
constexpr float kMaskedBrightness = 0.43f;

// screens.cpp: the central screen's pictures, the shared sprite atlas and the tool strip.
juce::Image envelope_gradient(int envelope);
juce::Image frame_page_background();
juce::Image envelope_page_background();
juce::Image screen_atlas(const juce::Image& skin);
juce::Image tools_and_page_icons();
juce::Image lfo_key_background(const juce::Image& skin);
juce::Image lfo_fill_strips();
juce::Image lfo_sprites();

// The drawing of one section switch; `lit` draws its lit state.
void draw_switch(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour hue, bool lit);
// The tube's glass and electrodes, unlit; glow 0..1 adds the heater and plate light.
void draw_tube(juce::Graphics& g, juce::Rectangle<float> r, float glow);
// The randomizer's die, unlit (the skin) or lit (the hover icon).
void draw_die(juce::Graphics& g, juce::Rectangle<float> r, bool lit);

} // namespace art
