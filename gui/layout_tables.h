#pragma once

// The window's fixed geometry: every zone, knob, other control, light, selector and destination
// box with its place, its zone and the host parameter it edits. Plain data with no framework
// types, so that the artwork generator draws its panels and labels from the same numbers the
// editor places its children by. All rectangles are in window pixels (850 x 558).

namespace layout
{

struct Rect
{
    int x, y, w, h;
};

enum Overlay_Side : int
{
    kLeft = 0,
    kRight = 1,
    kAbove = 2,
    kBelow = 3
};

constexpr int kWindowWidth = 850;
constexpr int kWindowHeight = 558;
constexpr int kZoneCount = 14;
constexpr int kKnobCount = 76;
constexpr int kControlCount = 56;
constexpr int kLightCount = 23;
constexpr int kSelectorCount = 23;
constexpr int kDestinationCount = 6;

struct Zone_Layout
{
    Rect bounds;        // the zone's panel
    bool has_switch;    // zones 1, 3, 4, 6, 7, 8, 9, 10, 11
    Rect switch_bounds; // the on/off switch (all zero without one)
    int masked_x;       // where the zone's darkened picture sits in the masked-zone atlas
    int masked_y;
};

struct Knob_Layout
{
    int param;        // host parameter it edits (-1 none)
    const char* name; // the parameter's name as the table gives it ("" for none)
    Rect bounds;      // as the table gives it (knobs 3-14 have x, y 0 there and stand at the
                      // places of 0-2; knobs 18-23 repeat the places of 15-17)
    bool small;       // drawn from the 32-pixel strip
    int zone;
    int overlay_side; // Overlay_Side
    int strip_y;      // row of its strip image
    float default_value;
};

struct Control_Layout
{
    int zone;
    int overlay_side; // Overlay_Side
    int param;        // host parameter (-1 none)
    // What stands for it: kind 0 a selector (index = control), 1 a destination box
    // (index = control), 2 a light (index = light), 3 the frame-number display.
    int stands_kind;
    int stands_index;
    bool has_selector;
};

struct Light_Layout
{
    int index; // light index (the table lists lights in creation order)
    Rect bounds;
    int zone;
    int param; // host parameter record given (-1 none)
};

struct Selector_Layout
{
    int control; // other-control index (the table lists selectors in creation order)
    Rect bounds;
    int zone;
    int param; // host parameter record given (-1 none)
};

struct Destination_Layout
{
    int box; // 21, 22, 23, 47, 48, 49
    Rect bounds;
};

// Further direct children of the window, one entry each (the five overlay buttons in their
// creation order).
enum Child : int
{
    kTubeDisplay,
    kFrameNumber,
    kLfoPage,
    kInfoBar,
    kFramePage,
    kPageSelector,
    kMasterLightLeft,
    kMasterLightRight,
    kPresetChooser,
    kTextButton,
    kArrowPad,
    kLfoVisualizer,
    kValueEntry,
    kEnvelopePage,
    kOptionPage,
    kMidiLearnPage,
    kPresetPage,
    kRecorderButton,
    kMultiFxButton,
    kDelayButton,
    kReverbButton,
    kWholeFxButton,
    kHoldButton,
    kLfoStepEditor,
    kSmallPreview,
    kChildCount
};

struct Child_Layout
{
    const char* what;
    Rect bounds;
};

// Zone 0 after the first layout: it leaves the strip x 0..99 of the top band to the window.
constexpr Rect kZone0Placed = {100, 0, 750, 135};

extern const Zone_Layout zones[kZoneCount];                      // by zone index
extern const Knob_Layout knobs[kKnobCount];                      // by knob index
extern const Control_Layout controls[kControlCount];             // by control index
extern const Light_Layout lights[kLightCount];                   // creation order
extern const Selector_Layout selectors[kSelectorCount];          // creation order
extern const Destination_Layout destinations[kDestinationCount]; // send slot 0..5
extern const Child_Layout children[kChildCount];                 // by Child
extern const char* const zone_titles[kZoneCount];                // section titles ("" none)
extern const int switch_sprite_column[kZoneCount];               // column of the lit switch sprite, -1 none

// The on-screen place of knob k: its own bounds, or those of the knob whose place it shares.
Rect knob_place(int k);

} // namespace layout
