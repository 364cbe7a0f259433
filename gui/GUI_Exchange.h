#pragma once

#include "formats/Option_type.h"

// The tables the window shares with the controls it creates: layout, zones, host-parameter
// numbers, the option mirror, the MIDI-learn mirrors and the name tables. One heap block owned
// by the root component; the children keep a pointer to it and never free it.
struct GUI_Exchange
{
    static constexpr int kKnobs = 76;
    static constexpr int kControls = 56;
    static constexpr int kLights = 23;
    static constexpr int kZones = 14;
    static constexpr int kParams = 110;
    static constexpr int kOptions = 512;
    static constexpr int kNameSize = 128;
    static constexpr int kControllerNames = 150; // 0..127 controllers, 128 pitch bend, 129 aftertouch

    int zone_x[kZones] = {};
    int zone_y[kZones] = {};
    Option_type option[kOptions];
    int option_line_count = 0;
    int knob_x[kKnobs] = {};
    int knob_y[kKnobs] = {};
    int knob_w[kKnobs] = {};
    int knob_h[kKnobs] = {};
    int knob_overlay_side[kKnobs] = {}; // 0 left, 1 right, 2 above, 3 below
    int knob_zone[kKnobs] = {};
    int oc_zone[kControls] = {};
    int light_zone[kLights] = {};
    int knob_strip_y[kKnobs] = {}; // row of the knob's frames in its filmstrip
    int oc_overlay_side[kControls] = {};
    int knob_param[kKnobs] = {};
    int oc_param[kControls] = {}; // -1 none
    char cc_name[kControllerNames][kNameSize] = {};
    int param_controller[kParams] = {}; // 0..127 controller, 128 pitch bend, 129 aftertouch, -1 none
    int param_channel[kParams] = {};
    float param_range_low[kParams] = {};
    float param_range_high[kParams] = {};
    char param_name[kParams][kNameSize] = {};
    float knob_default[kKnobs] = {};

    // Global options the controls read while painting and dragging.
    static constexpr int kMaskUnusedPanels = 6;
    static constexpr int kHorizontalKnobMove = 239;
    static constexpr int kShowTips = 238;
    bool option_on(int slot) const { return slot >= 0 && slot < kOptions && option[slot].on; }
};

// Zones whose panel can be switched off (and whose controls then darken).
inline bool zone_is_dimmable(int zone)
{
    return zone == 1 || zone == 3 || zone == 4 || (zone >= 6 && zone <= 12);
}
