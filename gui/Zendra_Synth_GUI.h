#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "engine/COMMAND_POST.h"
#include "engine/VARN_HOST_PARAM.h"

// The root GUI component: 850 x 558, owner of every panel and control. Until the panels exist it
// is an empty surface that still takes part in the command exchange, so the pump runs end to end.
class Zendra_Synth_GUI : public juce::Component, public POST_COMMAND
{
public:
    static constexpr int kKnobSlots = 76;
    static constexpr int kModeSelectors = 23;
    static constexpr int kDestinations = 6;
    static constexpr int kSelectorLights = 23;
    static constexpr int kZones = 14;

    explicit Zendra_Synth_GUI(std::vector<VARN_HOST_PARAM*>* params);
    ~Zendra_Synth_GUI() override = default;

    // Executes the engine's records in order; deletes none of them.
    void COMMAND_execute_GUI_POST(std::vector<COMMAND_POST*>* batch);

    void paint(juce::Graphics& g) override;

    // Posting controls, drained by the editor's exchange in this order. Empty slots are skipped.
    POST_COMMAND* knob_posters[kKnobSlots] = {};
    POST_COMMAND* mode_selector_posters[kModeSelectors] = {};
    POST_COMMAND* destination_posters[kDestinations] = {};
    POST_COMMAND* frame_number_poster = nullptr;
    POST_COMMAND* selector_light_posters[kSelectorLights] = {};
    POST_COMMAND* zone_posters[kZones] = {};
    POST_COMMAND* switch_posters[kZones] = {};
    POST_COMMAND* option_page_poster = nullptr;
    POST_COMMAND* preset_chooser_poster = nullptr;

    std::vector<VARN_HOST_PARAM*>* host_params = nullptr;
    // Codes executed so far, in order (inspected by the exchange tests).
    std::vector<int> executed_codes;
};
