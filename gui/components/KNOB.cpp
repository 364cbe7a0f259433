/*
 * Turns mouse input on a knob into engine commands and host parameter changes, and draws the knob
 * from filmstrip images. A press stores the starting value and position, drags are computed from
 * those, and the release closes the host gesture. pressed_knob is -1 when no drag is active, which
 * makes drag and release events do nothing. The value panel belongs to the knob throughout and
 * moves between the knob and the dialog.
 */
#include "gui/components/KNOB.h"

#include <cmath>

#include "engine/command_codes.h"
#include "formats/host_param_table.h"
#include "gui/components/Input_Value.h"
#include "gui/components/paint_support.h"
#include "gui/components/pointer_seam.h"
#include "plugin/host_parameters.h"

namespace
{
constexpr int kValuePanelX = 203, kValuePanelY = 147, kValuePanelW = 294, kValuePanelH = 17;
}

KNOB::KNOB(bool small_knob, int knob, GUI_Exchange* shared, VARN_HOST_PARAM* param)
    : index(knob), record(param), small(small_knob), exchange(shared)
{
    value_panel = std::make_unique<Input_Value>(record);
    addAndMakeVisible(value_panel.get());
    value_panel->setExplicitFocusOrder(1);
    value_panel->setBounds(kValuePanelX, kValuePanelY, kValuePanelW, kValuePanelH);
    if (exchange != nullptr && index >= 0 && index < GUI_Exchange::kKnobs)
        zone_dimmable = zone_is_dimmable(exchange->knob_zone[index]);
    startTimer(10);
    setBounds(getX(), getY(), 600, 400);
}

KNOB::~KNOB()
{
    stopTimer();
    // A knob destroyed in mid-drag must still close its gesture, while the record is at hand.
    end_host_gesture();
    // An open dialog shows the panel without owning it: it goes first, and its callback finds
    // this knob gone.
    delete value_dialog.getComponent();
    value_panel.reset();
    strip_45 = strip_32 = strip_wheel = juce::Image();
    for (int i = 0; i < 3; ++i)
        juce::ImageCache::releaseUnusedImages();
}

int KNOB::layout_row(int knob)
{
    // Maps repeated groups onto the first one's rows: knob 7 uses row 1, knob 20 row 17 and knob
    // 50 row 38.
    if (knob >= 3 && knob <= 14) return knob % 3;
    if (knob >= 18 && knob <= 23) return 15 + (knob - 15) % 3;
    if (knob >= 44 && knob <= 55) return 38 + (knob - 38) % 6;
    return knob;
}

float KNOB::frame_position(float s)
{
    // The two halves have different slopes so that 0.5 lands exactly on frame 31 and 1.0 on 63:
    // 0.25 gives 15.5 and 0.75 gives 47.
    float p = 31.0f;
    if (s > 0.5f)
        p = (s - 0.5f) * 64.0f + 31.0f;
    else if (s < 0.5f)
        p = 62.0f * s;
    return juce::jlimit(0.0f, 63.0f, p);
}

void KNOB::paint(juce::Graphics& g)
{
    strip_45 = ZENDRA_IMAGE(resource_RESOURCES_bmp10002_png);
    strip_32 = ZENDRA_IMAGE(resource_RESOURCES_bmp10003_png);
    strip_wheel = ZENDRA_IMAGE(resource_RESOURCES_bmp10005_png);
    if (exchange == nullptr || index < 0 || index >= GUI_Exchange::kKnobs) return;
    if (exchange->knob_x[index] == -1) return;

    // While the pointer is over the knob, its own value takes precedence over the trace value.
    const float shown = trace_value_shown && !hover ? trace_value : value;
    const float p = frame_position(shown);
    int n = static_cast<int>(std::floor(p));
    int next = n + 1;
    float a = p - static_cast<float>(n);
    // Frame 63 has no successor. Setting the fraction to 1 skips the first blit below and draws
    // that frame alone at full opacity.
    if (n > 62)
    {
        n = next = 63;
        a = 1.0f;
    }

    const int row = layout_row(index);
    const juce::Image* strip = &strip_45;
    int w = 45, h = 45;
    if (row == 74)
    {
        strip = &strip_wheel;
        w = 31;
        h = 74;
    }
    else if (exchange->knob_w[row] == 32)
    {
        strip = &strip_32;
        w = h = 32;
    }
    const int strip_y = exchange->knob_strip_y[row];
    // Position 15.5 draws frame 15 opaque, then frame 16 over it at half opacity; a whole position
    // needs just one blit.
    if (a != 1.0f) gui_paint::blit(g, *strip, 0, 0, w, h, n * w, strip_y);
    if (a != 0.0f)
    {
        g.setOpacity(a);
        gui_paint::blit(g, *strip, 0, 0, w, h, next * w, strip_y);
        g.setOpacity(1.0f);
    }

    if (zone_dimmable && !zone_on && exchange->option_on(GUI_Exchange::kMaskUnusedPanels))
        gui_paint::zone_veil(g, w, h);

    if (blinking && drag_kind >= 0 && drag_kind <= 2)
    {
        const float t = gui_paint::blink_curve(blink_level);
        // A curve value of 1 gives 0.48, or 0.83 for kind 2; the clamp keeps other results valid
        // as an alpha.
        const float opacity = (4.0f * t - 1.0f) * 0.11f + (drag_kind == 2 ? 0.5f : 0.15f);
        g.setColour(gui_paint::target_colour(drag_kind).withAlpha(juce::jlimit(0.0f, 1.0f, opacity)));
        g.fillEllipse(1.5f, 1.5f, static_cast<float>(w) - 3.0f, static_cast<float>(h) - 3.0f);
    }
}

juce::AudioProcessorParameter* KNOB::host_parameter() const
{
    // The cast also yields null for a null record, so callers need no check of their own.
    const auto* framework = dynamic_cast<const Framework_Host_Param*>(record);
    return framework != nullptr ? framework->parameter() : nullptr;
}

void KNOB::begin_host_gesture()
{
    juce::AudioProcessorParameter* parameter = host_parameter();
    if (parameter == nullptr || gesture_open) return;
    parameter->beginChangeGesture();
    gesture_open = true;
    // A parameter was found above, which means the record is not null here.
    record->in_gesture = true;
}

void KNOB::end_host_gesture()
{
    juce::AudioProcessorParameter* parameter = host_parameter();
    // The flag makes repeated calls harmless, so release, reset and destructor can each call this
    // without knowing whether a gesture is open.
    if (parameter == nullptr || !gesture_open) return;
    parameter->endChangeGesture();
    gesture_open = false;
    record->in_gesture = false;
}

void KNOB::set_host_parameter(float v)
{
    auto* framework = dynamic_cast<Framework_Host_Param*>(record);
    if (framework == nullptr) return;
    if (framework->choice_param != nullptr || framework->float_param != nullptr)
        set_framework_host_param_notifying_host(*framework, v);
    else if (framework->other_param != nullptr)
        framework->other_param->setValueNotifyingHost(v);
}

int KNOB::param_number() const
{
    if (exchange == nullptr || index < 0 || index >= GUI_Exchange::kKnobs) return -1;
    return exchange->knob_param[index];
}

void KNOB::post_knob(int code, float f1)
{
    POST(true, code, param_number(), 0.0, 0.0, 0.0, f1, 0.0f, 0.0f, index, 0, 0, nullptr, nullptr, nullptr);
}

void KNOB::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void KNOB::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void KNOB::mouseDown(const juce::MouseEvent& e)
{
    const juce::ModifierKeys& mods = e.mods;
    if (mods.isLeftButtonDown())
    {
        // With drag_kind 2, Shift does not open the dialog and the press goes on to start an
        // ordinary drag, unless Ctrl is down.
        if (mods.isShiftDown() && drag_kind != 2)
        {
            open_value_dialog();
        }
        else if (!mods.isCtrlDown())
        {
            post_knob(cmd::KnobPress, 0.0f);
            // Opened before the value is set, so that the host receives the change inside the
            // gesture.
            begin_host_gesture();
            set_host_parameter(value);
            press_value = value;
            press_x = e.x;
            press_y = e.y;
            pressed_knob = index;
        }
    }
    // Ctrl with the left button started no drag above, so here it only resets.
    if (mods.isRightButtonDown() || (mods.isCtrlDown() && mods.isLeftButtonDown())) reset_to_default();
}

void KNOB::mouseDrag(const juce::MouseEvent& e)
{
    if (pressed_knob == -1) return;
    int delta = press_y - e.y; // upwards is positive
    // With this option, movement to the right adds to upward movement.
    if (exchange != nullptr && exchange->option_on(GUI_Exchange::kHorizontalKnobMove)) delta -= press_x - e.x;
    // Computed from the press value, not the previous drag, so rounding does not build up: from
    // 0.4, 45 pixels up adds 0.2 and gives 0.6.
    const float v = juce::jlimit(0.0f, 1.0f, press_value + static_cast<float>(delta) / kDragPixelsPerRange);
    value = v;
    post_knob(cmd::KnobDrag, v);
    set_host_parameter(v);
    repaint();
}

void KNOB::mouseUp(const juce::MouseEvent&)
{
    if (pressed_knob == -1) return;
    end_host_gesture();
    pressed_knob = -1;
    press_x = press_y = 0;
    press_value = 0.0f;
}

void KNOB::mouseDoubleClick(const juce::MouseEvent&)
{
    reset_to_default();
}

void KNOB::reset_to_default()
{
    // Both buttons pressed at once open a gesture in the same press: it ends here, so the host
    // never sees a gesture left open.
    end_host_gesture();
    // The rest of this click's drag and release events are then ignored, so they cannot overwrite
    // the default.
    pressed_knob = -1;
    const bool known = exchange != nullptr && index >= 0 && index < GUI_Exchange::kKnobs;
    const float v = known ? exchange->knob_default[index] : 0.0f;
    set_host_parameter(v);
    post_knob(cmd::KnobDrag, v);
}

void KNOB::timerCallback()
{
    if (index < 0 || !blinking) return;
    const juce::Point<int> screen = pointer_seam::screen_position().roundToInt();
    const juce::Component* parent = getParentComponent();
    // getBounds() is relative to the parent, so the screen position is converted to the parent's
    // coordinates before the test.
    const juce::Point<int> p = parent != nullptr ? parent->getLocalPoint(nullptr, screen) : screen;
    if (getBounds().contains(p))
    {
        // Posted again on each tick while the pointer is inside, whereas the leave command goes
        // out once, because drop_hover is cleared with it.
        post_knob(cmd::DragEnterKnob, 0.0f);
        drop_hover = true;
    }
    else
    {
        if (drop_hover) post_knob(cmd::DragLeaveKnob, 0.0f);
        drop_hover = false;
    }
}

juce::String KNOB::value_dialog_title() const
{
    const int p = param_number();
    if (p < 0) return juce::translate("KNOB");
    // Keeps the name lookup below within the table.
    if (p >= kHostParamCount) return "out";
    return juce::String::fromUTF8(host_param_name(p));
}

void KNOB::open_value_dialog()
{
    const auto* framework = dynamic_cast<const Framework_Host_Param*>(record);
    if (framework == nullptr || framework->float_param == nullptr) return;
    // There is a single panel to show, so a second request raises the open dialog instead of
    // launching another.
    if (auto* open = value_dialog.getComponent())
    {
        open->toFront(true);
        return;
    }

    // The attachment sets the slider to the parameter at once; a change notification from here
    // would come back later as a host change of its own.
    value_panel->slider.setValue(value, juce::dontSendNotification);
    value_panel->attach(record);
    // Enlarged from its 294 by 17 place in the knob to the dialog's content size before launching.
    value_panel->setSize(Input_Value::kContentWidth, Input_Value::kContentHeight);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = value_dialog_title();
    // Non-owned content outlives the dialog, so the panel can return to the knob afterwards.
    options.content.setNonOwned(value_panel.get());
    options.componentToCentreAround = this;
    options.dialogBackgroundColour = juce::Colours::azure;
    options.escapeKeyTriggersCloseButton = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    // The dialog may close after the knob is destroyed; the callback then finds null and does
    // nothing.
    juce::Component::SafePointer<KNOB> self(this);
    value_dialog = value_dialog_seam::launch(options,
                                             [self]
                                             {
                                                 if (self != nullptr) self->value_dialog_closed();
                                             });
}

void KNOB::value_dialog_closed()
{
    value_dialog = nullptr;
    value_panel->detach();
    // The panel was reparented into the dialog, so it has to be added to the knob again and given
    // back its small bounds.
    addAndMakeVisible(value_panel.get());
    value_panel->setBounds(kValuePanelX, kValuePanelY, kValuePanelW, kValuePanelH);
}
