#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/COMMAND_POST.h"
#include "engine/VARN_HOST_PARAM.h"

// A bounded record of the editor codes an editor executed since it opened or since clear(): how
// often each code arrived, how many arrived in all, and the order of the first kOrderKept. Its
// size is fixed, however long the editor stays open.
class Executed_Codes
{
public:
    static constexpr int kOrderKept = 1024;

    void add(int32_t code)
    {
        if (code < kFirstEditorCode || code > kLastEditorCode) return;
        if (arrived_ < kOrderKept) order_[static_cast<size_t>(arrived_)] = code;
        ++arrived_;
        ++counts_[static_cast<size_t>(code - kFirstEditorCode)];
    }
    void clear()
    {
        arrived_ = 0;
        counts_.fill(0);
    }

    int64_t arrived() const { return arrived_; }
    bool empty() const { return arrived_ == 0; }
    // The code that arrived i-th (0 = first); 0 for an index at or past kOrderKept or arrived().
    int32_t in_order(int64_t i) const
    {
        return i >= 0 && i < arrived_ && i < kOrderKept ? order_[static_cast<size_t>(i)] : 0;
    }
    int64_t count(int32_t code) const
    {
        if (code < kFirstEditorCode || code > kLastEditorCode) return 0;
        return counts_[static_cast<size_t>(code - kFirstEditorCode)];
    }

private:
    int64_t arrived_ = 0;
    std::array<int32_t, kOrderKept> order_{};
    std::array<int64_t, kLastEditorCode - kFirstEditorCode + 1> counts_{};
};

// The root GUI component: 850 x 558, owner of every panel and control. It draws the product's
// name on an empty surface and takes part in the command exchange, recording what it executes.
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
    // The codes executed (inspected by the exchange tests).
    Executed_Codes executed_codes;
};
