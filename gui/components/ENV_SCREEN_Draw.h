#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The three AHDSR envelopes as filled time curves over a grid of seconds: the shown one bright,
// the others faint while one of their sends is in use.
class ENV_SCREEN_Draw : public juce::Component
{
public:
    ENV_SCREEN_Draw();
    void paint(juce::Graphics& g) override;

    // One straight piece of envelope `kind` from (x0, level0) to (x1, level1), filled with the
    // kind's gradient and outlined.
    void RV_Draw_ADSR_Segment(juce::Graphics& g, float x0, float level0, float x1, float level1, int kind,
                              float opacity);

    // Where the stages of envelope e end, in pixels from the left edge: attack, hold, decay,
    // the shown sustain (a third of the rise and fall time plus 0.1 s) and release.
    struct Stage_Ends
    {
        float attack, hold, decay, sustain, release;
    };
    Stage_Ends stage_ends(int e) const;
    // The time scale in seconds a stage knob of 1.0 spans: two bars for the synced time modes.
    double time_scale() const;
    // Whether one of envelope e's sends is away from its neutral 0.5.
    bool in_use(int e) const;
    // Seconds between two labels for n visible seconds.
    static int label_step(int n);

    juce::Image gradients[3];
    double tempo = 120.0;
    double signature_ratio = 1.0;
    float pixels_per_second = 13.6f;
    float knob_copy[76] = {};
    int time_mode = 0;
    int envelope = 0;
};
