/*
 * Keeps the fixed texts of the window background in one table and checks that they are readable
 * and clear of the controls. skin_labels turns the table into styled labels, which draw_skin
 * paints and draw_menu_marks searches for the effect titles. label_faults measures such labels
 * against the window, their own boxes and the rectangles that control_rectangles gathers from the
 * layout. It only reports; nothing here moves or repairs a label.
 */
#include "artwork.h"

namespace art
{
namespace
{
// Stands for a set of height, colour and width scale, which the switch in skin_labels fills in.
// That switch has no default, so a new style without a case there would leave a label with Label's
// own defaults.
enum class Style
{
    title, // a section title in its family's accent
    label, // a control's name
    hint,  // a quieter second line
    menu   // an effect title that opens a preset menu (lies on its invisible button)
};

// One row of the table, in window pixels. The zone matters only to titles and menus, since labels
// and hints take fixed palette colours. The justification is last and has a default, so rows with
// centred text leave it out.
struct Entry
{
    // Plain ASCII only: juce::String asserts in debug builds when it is built from a char pointer
    // to anything else.
    const char* text;
    int zone; // for the accent colour
    Style style;
    int x, y, w, h;
    int justification = juce::Justification::centred;
};

constexpr int kLeft = juce::Justification::centredLeft;
constexpr int kRight = juce::Justification::centredRight;

// Every text on the window background. Boxes lie in the gaps between the controls (checked by
// label_faults); labels sit below a knob where there is room, else beside it.
const Entry kEntries[] = {
    // top band, title and preset panel (the product name is drawn by the editor on the plate)
    {"RANDOMIZE", 0, Style::label, 84, 47, 100, 11, kLeft},
    {"SHIFT-CLICK", 0, Style::hint, 84, 60, 100, 10, kLeft},
    {"HOLD", 0, Style::label, 196, 68, 36, 11, kRight},
    {"REC", 0, Style::label, 248, 46, 24, 11, kRight},
    {"LFO SPEED", 0, Style::label, 271, 110, 52, 11},
    {"CATEGORY", 0, Style::hint, 47, 96, 60, 10},
    {"PRESET", 0, Style::hint, 143, 96, 96, 10},
    // top band, LFO panel
    {"LFO", 0, Style::title, 330, 4, 60, 13, kLeft},
    {"A", 0, Style::label, 347, 35, 12, 11},
    {"B", 0, Style::label, 347, 53, 12, 11},
    {"C", 0, Style::label, 347, 71, 12, 11},
    {"D", 0, Style::label, 347, 90, 12, 11},
    {"E", 0, Style::label, 347, 108, 12, 11},
    {"MODE", 0, Style::label, 361, 40, 42, 11, kRight},
    {"RATE", 0, Style::label, 361, 71, 42, 11, kRight},
    {"SHAPE", 0, Style::label, 361, 103, 42, 11, kRight},
    {"DESTINATION", 0, Style::hint, 479, 22, 87, 10},
    {"AMT", 0, Style::hint, 566, 19, 36, 10},
    {"SHIFT", 0, Style::hint, 755, 30, 54, 10},
    // OSC 1
    {"OSC 1", 1, Style::title, 62, 139, 60, 13, kLeft},
    {"LEVEL", 1, Style::label, 30, 175, 54, 11, kRight},
    {"PAN", 1, Style::label, 136, 156, 36, 11},
    {"COARSE", 1, Style::label, 58, 215, 51, 11, kRight},
    {"FINE", 1, Style::label, 143, 232, 36, 11},
    {"FRAME", 1, Style::label, 43, 238, 65, 11},
    {"START", 1, Style::label, 108, 253, 38, 11},
    {"FRAME FX", 1, Style::label, 43, 272, 76, 11},
    {"AMT", 1, Style::label, 120, 288, 26, 11},
    {"DRAW MODE", 1, Style::label, 43, 306, 76, 11},
    {"SIZE", 1, Style::label, 120, 322, 26, 11},
    // central screen
    {"MAIN DISPLAY", 2, Style::hint, 204, 339, 200, 10, kLeft},
    // OSC 2
    {"OSC 2", 3, Style::title, 590, 139, 60, 13, kLeft},
    {"LEVEL", 3, Style::label, 553, 175, 37, 11, kRight},
    {"PAN", 3, Style::label, 640, 156, 36, 11},
    {"COARSE", 3, Style::label, 560, 215, 54, 11, kRight},
    {"FINE", 3, Style::label, 648, 232, 32, 11},
    {"WAVE", 3, Style::hint, 578, 245, 44, 10},
    {"OSC MIX", 3, Style::label, 662, 296, 59, 11},
    // OSC 3
    {"OSC 3", 4, Style::title, 728, 139, 60, 13, kLeft},
    {"LEVEL", 4, Style::label, 690, 175, 36, 11, kRight},
    {"PAN", 4, Style::label, 776, 156, 36, 11},
    {"COARSE", 4, Style::label, 696, 215, 54, 11, kRight},
    {"FINE", 4, Style::label, 784, 232, 32, 11},
    {"WAVE", 4, Style::hint, 756, 245, 44, 10},
    // envelopes
    {"ENVELOPE", 5, Style::title, 8, 353, 90, 13, kLeft},
    {"A", 5, Style::label, 136, 363, 11, 11},
    {"B", 5, Style::label, 174, 363, 11, 11},
    {"C", 5, Style::label, 212, 363, 11, 11},
    {"ATTACK", 5, Style::label, 35, 424, 49, 11},
    {"HOLD", 5, Style::label, 84, 424, 48, 11},
    {"DECAY", 5, Style::label, 132, 424, 49, 11},
    {"SUSTAIN", 5, Style::label, 181, 424, 48, 11},
    {"RELEASE", 5, Style::label, 229, 424, 49, 11},
    {"VEL/KEY", 5, Style::label, 294, 352, 48, 11},
    {"TIME MODE", 5, Style::label, 278, 406, 62, 11},
    {"DEST", 5, Style::hint, 342, 374, 73, 10},
    {"AMT", 5, Style::hint, 342, 405, 73, 10},
    // sync
    {"SYNC", 6, Style::title, 486, 353, 60, 13, kLeft},
    {"TYPE", 6, Style::label, 454, 421, 42, 11},
    {"MIX", 6, Style::label, 497, 424, 45, 11},
    // filter
    {"FILTER", 7, Style::title, 589, 353, 80, 13, kLeft},
    {"CUTOFF", 7, Style::label, 564, 424, 55, 11},
    {"RESO", 7, Style::label, 617, 424, 51, 11},
    {"LP", 7, Style::label, 697, 375, 28, 11, kLeft},
    {"BP", 7, Style::label, 697, 393, 28, 11, kLeft},
    {"HP", 7, Style::label, 697, 412, 28, 11, kLeft},
    // tube
    {"TUBE", 8, Style::title, 158, 451, 46, 13},
    {"DRIVE", 8, Style::label, 156, 515, 46, 11},
    // effects: titles on the preset-menu buttons
    {"MULTI FX", 9, Style::menu, 242, 456, 85, 15},
    {"LEVEL", 9, Style::label, 209, 482, 44, 11, kRight},
    {"POS", 9, Style::label, 288, 482, 31, 11},
    {"TYPE", 9, Style::label, 246, 538, 48, 11},
    {"FDBK", 9, Style::label, 306, 538, 48, 11},
    {"DELAY", 10, Style::menu, 391, 456, 56, 15},
    {"LEVEL", 10, Style::label, 361, 482, 37, 11, kRight},
    {"TIME", 10, Style::label, 432, 482, 32, 11},
    {"TYPE", 10, Style::label, 391, 538, 48, 11},
    {"FDBK", 10, Style::label, 455, 538, 46, 11},
    {"REVERB", 11, Style::menu, 536, 456, 67, 15},
    {"LEVEL", 11, Style::label, 505, 482, 35, 11, kRight},
    {"SIZE", 11, Style::label, 532, 538, 48, 11},
    {"COLOR", 11, Style::label, 574, 515, 46, 11},
    {"FX MIX", 12, Style::menu, 637, 456, 76, 15},
    {"DRY/WET", 12, Style::label, 640, 519, 70, 11},
    // master
    {"MASTER", 13, Style::title, 734, 353, 54, 13, kLeft},
    {"GLIDE", 13, Style::label, 740, 413, 48, 11},
    {"BEND", 13, Style::label, 821, 386, 28, 11},
    {"LEGATO", 13, Style::label, 773, 435, 52, 11, kLeft},
    {"MONO", 13, Style::label, 773, 452, 52, 11, kLeft},
    {"VOLUME", 13, Style::label, 757, 517, 48, 11},
    {"L", 13, Style::hint, 738, 534, 18, 10},
    {"R", 13, Style::hint, 805, 534, 18, 10},
};

juce::Rectangle<int> place(const layout::Rect& r)
{
    return rect(r);
}
} // namespace

// Gives one label per table row, in table order, which is also the order draw_skin paints them in.
// The fonts are not made here: callers build them from height, bold and horizontal_scale, and the
// check and the drawing must use the same three.
std::vector<Label> skin_labels()
{
    std::vector<Label> out;
    for (const auto& e : kEntries)
    {
        // A new Label for each row, so nothing carries over from the one before. Titles and menus
        // rely on this: they don't set horizontal_scale and keep its default.
        Label l;
        l.text = e.text;
        l.box = {e.x, e.y, e.w, e.h};
        l.justification = juce::Justification(e.justification);
        switch (e.style)
        {
        case Style::title:
            l.height = 13.0f;
            l.bold = true;
            l.colour = accent(zone_family(e.zone));
            break;
        // draw_menu_marks recognises these by place, not by style: the box must lie inside its
        // button and be exactly as high. Change a menu row's height without the button's, and the
        // title is still drawn but loses its triangle.
        case Style::menu:
            l.height = 12.0f;
            l.bold = true;
            l.colour = accent(zone_family(e.zone));
            break;
        case Style::label:
            l.height = 10.5f;
            l.bold = true;
            l.colour = juce::Colour(palette::label);
            // Narrows the letters to 90% so that longer names fit the gaps between controls;
            // text_fits is given the same scale.
            l.horizontal_scale = 0.9f;
            break;
        case Style::hint:
            l.height = 10.0f;
            l.bold = true;
            l.colour = juce::Colour(palette::label_dim);
            l.horizontal_scale = 0.9f;
            break;
        }
        out.push_back(l);
    }
    return out;
}

// Collects the areas a label must keep clear of: knobs, lights, selectors, destination boxes, zone
// switches and child components. The order affects only the order of the messages in label_faults.
std::vector<juce::Rectangle<int>> control_rectangles()
{
    std::vector<juce::Rectangle<int>> out;
    for (int k = 0; k < layout::kKnobCount; ++k)
        out.push_back(place(layout::knob_place(k)));
    for (const auto& l : layout::lights)
        out.push_back(place(l.bounds));
    for (const auto& s : layout::selectors)
        out.push_back(place(s.bounds));
    for (const auto& d : layout::destinations)
        out.push_back(place(d.bounds));
    // switch_bounds counts only where has_switch is set; a zone without a switch adds nothing.
    for (const auto& z : layout::zones)
        if (z.has_switch) out.push_back(place(z.switch_bounds));
    for (int c = 0; c < layout::kChildCount; ++c)
    {
        // hidden children never show; the preset-menu buttons carry their titles on purpose
        if (c == layout::kTextButton || c == layout::kLfoVisualizer || c == layout::kValueEntry ||
            c == layout::kSmallPreview || c == layout::kMultiFxButton || c == layout::kDelayButton ||
            c == layout::kReverbButton || c == layout::kWholeFxButton)
            continue;
        // A child is included unless it is named in the list above, so a newly added one is
        // checked from the start. One that is hidden, or that carries its label on purpose, has to
        // be added to that list.
        out.push_back(place(layout::children[c].bounds));
    }
    return out;
}

// An empty result means that all labels passed. One label can add several messages, one for each
// rule it breaks and one for each control it touches. Labels are not compared with each other, so
// two overlapping texts go unreported.
juce::StringArray label_faults(const std::vector<Label>& labels)
{
    juce::StringArray faults;
    const juce::Rectangle<int> window(0, 0, layout::kWindowWidth, layout::kWindowHeight);
    const auto controls = control_rectangles();
    for (const auto& l : labels)
    {
        // The position is part of the name because texts repeat: "PAN" stands in all three
        // oscillator panels, and only the box tells them apart.
        const auto name = "\"" + l.text + "\" at " + l.box.toString();
        if (!window.contains(l.box)) faults.add(name + " leaves the window");
        if (l.height < 9.0f) faults.add(name + " is lower than 9 pixels");
        // Measures with the font draw_skin builds from the same fields, so the answer holds for
        // the text as painted.
        if (!text_fits(l.text, font(l.height, l.bold, l.horizontal_scale), l.box))
            faults.add(name + " does not fit its box");
        // Sharing an edge is not an overlap. A box from x = 361 with width 42 ends at 403, and a
        // control that starts at 403 passes, while one that starts at 402 on the same rows is
        // reported.
        for (const auto& c : controls)
            if (c.intersects(l.box)) faults.add(name + " lies under the control at " + c.toString());
    }
    return faults;
}

} // namespace art
