/*
 * Turns one control's 0..1 value into a word or a signed number, paints it, and turns drags and
 * list choices back into values. The control number picks the word list, the drag scale and the
 * text rule. A plain left press opens a host gesture, drags post the new value and write it to the
 * host record, and the release closes the gesture. A right or ctrl press opens the word list
 * instead. Neither path changes `value` or `shape_index` here, so the picture follows only once
 * other code updates them.
 */
#include "gui/components/OC_SEL.h"

#include <algorithm>

#include "gui/components/control_params.h"
#include "gui/components/control_posts.h"
#include "gui/components/paint_support.h"

namespace
{
// Position carries the meaning in these tables: word k of n stands for the k-th of n equal bands
// of 0..1. The lengths are repeated as literals in word_list() and shown_text(), so adding a word
// means changing both.
const char* const kModes[] = {"SYNC BI.", "VOICE BI.", "SYNC UNI", "VOICE UNI."};
const char* const kShapes[] = {"SAW",      "INV.SAW", "TRIANGLE", "SINE",     "CHAOS",    "SQUARE",
                               "NOISE",    "LOG",     "INV.LOG",  "TRI.LOG",  "ELLIPSE",  "STEP SEQ.",
                               "S.S.RAMP", "S.S.SAW", "S.S.SAW2", "S.S.SOFT", "S.S.FINE", "NOTE SEQ."};
const char* const kRates[] = {
    "VOICE KEY", "KEYx1.5",   "KEYx2",  "KEYx3",    "KEYx4",    "KEYx4 SP.", "KEYx5",   "KEYx6",   "KEYx7",
    "KEYx8",     "KEYx8 SP.", "128",    "128 TRI.", "128 DOT.", "64",        "64 TRI.", "64 DOT.", "32",
    "32 TRI.",   "32 DOT.",   "16",     "16 TRI.",  "16 DOT.",  "8",         "8 TRI.",  "8 DOT.",  "4",
    "4 TRI.",    "4 DOT.",    "2",      "2 TRI.",   "2 DOT.",   "1 BAR",     "2 BARS",  "3 BARS",  "4 BARS",
    "5 BARS",    "6 BARS",    "7 BARS", "8 BARS",   "12 BARS",  "16 BARS",   "24 BARS", "32 BARS"};
const char* const kFrameEffects[] = {"NONE",   "PWM",      "PWM INV", "MIRROR Q.", "MIRROR",
                                     "REPEAT", "BIT RED.", "LO.FI.",  "SQUARER"};
const char* const kDrawModes[] = {"LOCKED", "SINE",  "TRIANGLE", "ELLIPSE", "SQUARE",
                                  "LINE",   "NOISE", "HARMONIC", "SMOOTH",  "PENCIL"};
const char* const kTimeModes[] = {"VELOCITY", "KEY", "VEL.SYNC", "KEY.SYNC", "VEL.DECAY"};
} // namespace

OC_SEL::OC_SEL(int control, GUI_Exchange* shared, VARN_HOST_PARAM* param)
    : record(param), index(control), exchange(shared)
{
    // The control number indexes oc_zone, so it is range-checked first; a number outside the range
    // or a null exchange leaves zone_dimmable false.
    if (exchange != nullptr && index >= 0 && index < GUI_Exchange::kControls)
        zone_dimmable = zone_is_dimmable(exchange->oc_zone[index]);
    setBounds(getX(), getY(), 600, 400);
    startTimer(10);
}

OC_SEL::~OC_SEL()
{
    stopTimer();
    skin = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

namespace
{
struct Word_List
{
    const char* const* words;
    int count;
};

Word_List word_list(int control)
{
    if (control >= 5 && control <= 9) return {kModes, 4};
    if (control >= 10 && control <= 14) return {kShapes, 18};
    if (control >= 15 && control <= 19) return {kRates, 44};
    if (control == 28) return {kFrameEffects, 9};
    if (control == 29) return {kDrawModes, 10};
    if (control >= 44 && control <= 46) return {kTimeModes, 5};
    return {nullptr, 0};
}
} // namespace

// Each word list gets 20 pixels per word: 80 / 4, 360 / 18, 880 / 44, 180 / 9, 200 / 10 and 100 /
// 5. A list that grows needs a larger scale to keep that step.
float OC_SEL::drag_scale(int control)
{
    if (control >= 5 && control <= 9) return 80.0f;
    if (control >= 10 && control <= 14) return 360.0f;
    if (control >= 15 && control <= 19) return 880.0f;
    if (control == 25 || control == 34 || control == 38) return -360.0f;
    if (control == 28) return 180.0f;
    if (control == 29) return 200.0f;
    if (control >= 44 && control <= 46) return 100.0f;
    return 0.0f;
}

int OC_SEL::list_length(int control)
{
    return word_list(control).count;
}

// Item 3 of 4 gives 2/4 + 1/8 = 0.625, which shown_text() maps back to int(0.625 * 4) = 2, the
// third word. The middle of the band keeps float rounding from reaching a neighbour. n must not be
// 0.
float OC_SEL::item_value(int k, int n)
{
    const float fn = static_cast<float>(n);
    return static_cast<float>(k - 1) / fn + 1.0f / (2.0f * fn);
}

juce::PopupMenu OC_SEL::word_menu() const
{
    juce::PopupMenu menu;
    const Word_List list = word_list(index);
    // A note-sequencer LFO has no mode: every mode item reads "NA".
    const bool no_mode = index >= 5 && index <= 9 && shape_index == 17;
    for (int k = 1; k <= list.count; ++k)
        menu.addItem(k, juce::translate(no_mode ? "NA" : list.words[k - 1]), true, false);
    return menu;
}

void OC_SEL::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void OC_SEL::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void OC_SEL::mouseDown(const juce::MouseEvent& e)
{
    const juce::ModifierKeys& m = e.mods;
    if (m.isLeftButtonDown() && !m.isCtrlDown())
    {
        control_params::begin_gesture(record);
        control_params::set_value(record, value);
        // A `pressed` other than -1 marks an open gesture; clearing it when the list opens keeps
        // mouseUp() from ending the gesture a second time.
        pressed = index;
        press_x = e.x;
        press_y = e.y;
        press_value = value;
    }
    if (!m.isRightButtonDown() && !(m.isCtrlDown() && m.isLeftButtonDown())) return;

    // Left and right together: the list wins and the gesture just begun ends, so the host is
    // never left inside it.
    if (pressed != -1)
    {
        control_params::end_gesture(record);
        pressed = -1;
    }
    const int n = list_length(index);
    if (n == 0) return;
    // The answer may arrive after this component is gone, hence the SafePointer test; a dismissed
    // list answers 0 and posts nothing.
    juce::Component::SafePointer<OC_SEL> self(this);
    control_seams::show_menu(word_menu(),
                             [self, n](int k)
                             {
                                 if (self == nullptr || k < 1 || k > n) return;
                                 post_control(*self, cmd::SetControl, self->index, self->index, 0, item_value(k, n));
                             });
}

void OC_SEL::mouseDrag(const juce::MouseEvent& e)
{
    // Movement is measured from the press point, so rounding does not build up over a drag. With
    // scale 80, 20 pixels down from 0.25 gives 0.5; with -360, 36 pixels up adds 0.1.
    const float d = drag_scale(index);
    if (pressed == -1 || d == 0.0f) return;
    // The value shown stays the engine's; its echo (505) brings the new one.
    const float v = juce::jlimit(0.0f, 1.0f, press_value + static_cast<float>(e.y - press_y) / d);
    post_control(*this, cmd::SetControl, index, index, 0, v);
    control_params::set_value(record, v);
}

void OC_SEL::mouseUp(const juce::MouseEvent&)
{
    if (pressed == -1) return;
    control_params::end_gesture(record);
    pressed = -1;
}

void OC_SEL::timerCallback()
{
    if (index < 0 || !blinking) return;
    post_drop_poll(*this, *this, drop_hover, cmd::DragEnterControl, cmd::DragLeaveControl, index);
}

juce::String OC_SEL::shown_text() const
{
    const auto word = [](const char* const* list, int count, int i) -> juce::String
    { return i >= 0 && i < count ? list[i] : "out"; };
    // Controls 5 to 19 are three groups of five, one member per LFO: control 12 gives (12 - 5) % 5
    // = 2 and stays blank unless shown_lfo is 2.
    if (index >= 5 && index <= 19 && (index - 5) % 5 != shown_lfo) return {};
    if (index >= 5 && index <= 9)
        return shape_index == 17 ? juce::String("NA") : word(kModes, 4, std::min(3, static_cast<int>(value * 4.0f)));
    if (index >= 10 && index <= 14) return word(kShapes, 18, shape_index);
    if (index >= 15 && index <= 19)
        return word(kRates, 44, std::min(43, static_cast<int>(juce::jlimit(0.0f, 1.0f, value) * 44.0f)));
    if (index == 25 || index == 34 || index == 38)
    {
        // 101 steps with zero in the middle: 0.0 reads "-50", 0.5 gives int(50.5) = 50 and reads
        // "0", and 1.0 gives 101, cut to 100, and reads "50".
        const int n = std::min(100, static_cast<int>(value * 101.0f));
        if (n == 50) return "0";
        return n < 50 ? "-" + juce::String(50 - n) : juce::String(n - 50);
    }
    if (index == 28) return word(kFrameEffects, 9, juce::jlimit(0, 8, static_cast<int>(value / 0.11111111f)));
    if (index == 29) return word(kDrawModes, 10, juce::jlimit(0, 9, static_cast<int>(value * 10.0f)));
    if (index >= 44 && index <= 46) return word(kTimeModes, 5, std::min(4, static_cast<int>(value * 5.0f)));
    return {};
}

void OC_SEL::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    skin = ZENDRA_IMAGE(resource_RESOURCES_bmp10001_png);
    gui_paint::blit(g, skin, 0, 0, w, h, getX(), getY());

    const juce::String text = shown_text();
    if (text.isNotEmpty())
    {
        // Rates 0 to 10 are the key-based words and get their own colour. The entry is computed as
        // in shown_text(), so colour and word agree.
        const bool key_rate =
            index >= 15 && index <= 19 && std::min(43, static_cast<int>(juce::jlimit(0.0f, 1.0f, value) * 44.0f)) <= 10;
        g.setColour(key_rate ? juce::Colour(0xFFFFC864) : juce::Colours::white);
        g.setOpacity(hover ? 1.0f : 0.75f);
        g.setFont(gui_paint::font(14.0f, true, 0.7f));
        g.drawText(text, 0, 0, w, h, juce::Justification::centred, false);
    }

    // Drawn over the text, so the words dim too, but under the drop highlight, which keeps its
    // full strength.
    if (zone_dimmable && !zone_on && exchange != nullptr && exchange->option_on(GUI_Exchange::kMaskUnusedPanels))
        gui_paint::zone_veil(g, w, h);

    if (blinking)
    {
        const juce::Colour c = gui_paint::target_colour(drag_kind);
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        if (modulated)
        {
            g.setColour(c.withAlpha(hover ? 0.25f : 0.5f));
            g.fillRoundedRectangle(1.5f, 1.5f, fw - 3.0f, fh - 3.0f, 0.5f);
            g.setColour(juce::Colours::white.withAlpha(0.9f));
            g.drawRoundedRectangle(1.5f, 1.5f, fw - 3.0f, fh - 3.0f, 0.5f, 1.5f);
        }
        else
        {
            const float t = gui_paint::blink_curve(blink_level);
            // The formula reduces to 1.2 * t: a curve value of 0.25 gives alpha 0.3, and from
            // about 0.83 upwards the clamp holds it at 1.
            g.setColour(c.withAlpha(juce::jlimit(0.0f, 1.0f, (4.0f * t - 1.0f) * 0.3f + 0.3f)));
            g.fillRoundedRectangle(1.5f, 1.5f, fw - 1.5f, fh - 3.0f, 0.5f);
        }
    }
}
