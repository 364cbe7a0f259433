/*
 * Builds the synth's editor window from the layout tables, owns its controls and takes them down
 * again. The constructor fills the GUI_Exchange tables, creates the children that point to them,
 * adds the hidden overlays and then fills the lookup arrays that resized() reads, so setSize comes
 * last. Controls made through add_child are owned by the children vector, while the typed arrays
 * and the POST_COMMAND arrays hold plain pointers to the same objects. for_each_poster walks the
 * POST_COMMAND pointers, and the destructor frees the controls before the exchange.
 */
#include "gui/Zendra_Synth_GUI.h"

#include "gui/ProgressBarThread.h"
#include "gui/components/C_LFO_Arrows.h"
#include "gui/components/DESTINATION.h"
#include "gui/components/ENV_SCREEN.h"
#include "gui/components/FRAME_NUMBER.h"
#include "gui/components/Frame_View_Animation_Little.h"
#include "gui/components/HOLD_BUTTON.h"
#include "gui/components/INFO_BARRE.h"
#include "gui/components/Input_Value.h"
#include "gui/components/KNOB.h"
#include "gui/components/LFO_Animation.h"
#include "gui/components/LFO_Graphic_Visualizer.h"
#include "gui/components/LFO_SCREEN.h"
#include "gui/components/Frame_Draw_Tools.h"
#include "gui/components/MAIN_SCREEN.h"
#include "gui/components/MAIN_SCREEN_SELECT.h"
#include "gui/components/MASTER_LIGHT.h"
#include "gui/components/MIDI_SCREEN.h"
#include "gui/components/OC_LFO_LIGHT.h"
#include "gui/components/OC_SEL.h"
#include "gui/components/ON_OFF.h"
#include "gui/components/OPTION_SCREEN.h"
#include "gui/components/PRESET_CHOOSER.h"
#include "gui/components/PRESET_SCREEN.h"
#include "gui/components/TQ_Button.h"
#include "gui/components/Tube_Animation.h"
#include "gui/components/ZONE.h"
#include "gui/layout_tables.h"
#include "gui/post_take.h"
#include "engine/command_codes.h"
#include "gui/name_tables.h"

#ifndef ZENDRA_MAKER_URL
#define ZENDRA_MAKER_URL ""
#endif

namespace
{
juce::Rectangle<int> to_rect(const layout::Rect& r)
{
    return {r.x, r.y, r.w, r.h};
}

// Explicit focus order of knob k (0 = none).
int knob_focus_order(int k)
{
    // Knobs 1 to 14 advance one step per three numbers: 1 and 2 give 1, 3 to 5 give 2, 14 gives 5.
    // Knobs 15 to 23 run from 1 to 3 the same way, and 38 to 55 take one step per six, so 44 gives
    // 2.
    if (k == 0) return 0;
    if (k >= 1 && k <= 14) return k / 3 + 1;
    if (k >= 15 && k <= 23) return (k - 15) / 3 + 1;
    if (k >= 38 && k <= 55) return (k - 38) / 6 + 1;
    return 1;
}

int selector_focus_order(int control)
{
    // Controls 5 to 19 form three runs of five, each counted from 1 to 5 again: 9 gives 5 and 10
    // gives 1.
    if (control >= 5 && control <= 19) return (control - 5) % 5 + 1;
    if (control == 45) return 2;
    if (control == 46) return 3;
    return 1;
}

// Creation order is also stacking order, because JUCE paints later siblings over earlier ones. A
// knob left out of this list would get no component.
constexpr int kKnobCreationOrder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 38, 39, 40, 41,
                                      42, 43, 15, 16, 17, 44, 45, 46, 47, 48, 49, 18, 19, 20, 50, 51, 52, 53, 54,
                                      55, 21, 22, 23, 24, 25, 26, 27, 31, 32, 33, 34, 35, 36, 37, 56, 57, 58, 59,
                                      60, 65, 68, 66, 67, 61, 63, 62, 64, 69, 71, 70, 72, 75, 74, 73, 28, 29, 30};
// Checks the number of entries only; that no knob appears twice has to be kept by hand.
static_assert(sizeof(kKnobCreationOrder) / sizeof(int) == 76, "every knob once");
// Zones 0 and 8 are created before the tube display and so lie beneath it; the zones of the next
// list are stacked above it.
constexpr int kZonesBeforeTube[] = {0, 8};
constexpr int kZonesAfterTube[] = {13, 12, 11, 10, 9, 5, 6, 7, 4, 3, 2, 1};
constexpr int kSwitchCreationOrder[] = {1, 3, 4, 6, 7, 9, 10, 11, 8};
} // namespace

// Hands the child to the children vector and returns a plain pointer, valid until the destructor
// resets that vector's entries. A focus order of 0 leaves JUCE's default in place. The bounds are
// set after the child has its parent, so its own resized() already runs inside the window.
template <typename T>
T* Zendra_Synth_GUI::add_child(std::unique_ptr<T> child, const juce::Rectangle<int>& bounds, int focus_order)
{
    T* raw = child.get();
    addAndMakeVisible(raw);
    if (focus_order != 0) raw->setExplicitFocusOrder(focus_order);
    raw->setBounds(bounds);
    children.push_back(std::move(child));
    return raw;
}

Zendra_Synth_GUI::Zendra_Synth_GUI(std::vector<VARN_HOST_PARAM*>* params)
    : host_params(params), maker_url(ZENDRA_MAKER_URL)
{
    setLookAndFeel(&look_and_feel);
    tooltip_window.setLookAndFeel(&look_and_feel);
    // Comes before create_children, because the controls receive this pointer in their
    // constructors. The window alone deletes it.
    exchange = new GUI_Exchange();
    fill_tables();
    create_children();

    small_preview->setVisible(false);
    lfo_visualizer->setVisible(false);
    value_entry->setVisible(false);
    // The overlays are added after the controls, which puts them in front, and they stay hidden at
    // first. They are kept in their own arrays, not in children, and get their bounds from
    // resized().
    for (int i = 0; i < kKnobSlots; ++i)
    {
        knob_overlay[i] = std::make_unique<LFO_Graphic_Visualizer>(i, exchange);
        addAndMakeVisible(knob_overlay[i].get());
        knob_overlay[i]->setExplicitFocusOrder(100);
        knob_overlay[i]->setVisible(false);
    }
    for (int j = 0; j < kControls; ++j)
    {
        // Control numbers are shifted by 100 so that one id tells the two kinds apart: control 5
        // gets 105, knob 5 gets 5.
        oc_overlay[j] = std::make_unique<LFO_Graphic_Visualizer>(100 + j, exchange);
        addAndMakeVisible(oc_overlay[j].get());
        oc_overlay[j]->setExplicitFocusOrder(100);
        oc_overlay[j]->setVisible(false);
    }
    text_button->setVisible(false);
    // Needs the components from create_children, and must run before setSize, whose resized() call
    // places the control overlays from oc_component.
    fill_pointer_arrays();

    shown_envelope = 0;
    shown_lfo = 0;
    info_text_countdown = -1;
    LFO_Set_Visible_Or_Invisible();
    ADHSR_Set_Visible_Or_Invisible();

    // The five pages are hidden first and then one is shown, so the window opens with main_screen
    // alone among them.
    main_screen->setVisible(false);
    env_screen->setVisible(false);
    option_screen->setVisible(false);
    midi_screen->setVisible(false);
    preset_screen->setVisible(false);
    main_screen->setVisible(true);
    main_screen->repaint();

    services.make_worker = [] { return std::make_unique<ProgressBarThread>(); };
    services.choose_sound_file = [this](std::function<void(const juce::String&)> chosen)
    {
#if JUCE_LINUX
        // JUCE's own dialog, not a helper program: the same window for every user and every test.
        constexpr bool native_dialog = false;
#else
        constexpr bool native_dialog = true;
#endif
        // The chooser is a member because launchAsync returns at once and the dialog needs the
        // object until the user answers. A second request replaces it, which destroys the earlier
        // chooser.
        sound_chooser = std::make_unique<juce::FileChooser>(juce::translate("Choose a file to open..."),
                                                            juce::File::getCurrentWorkingDirectory(),
                                                            juce::translate("*"), native_dialog, false, nullptr);
        sound_chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                   [chosen](const juce::FileChooser& chooser)
                                   {
                                       const juce::File file = chooser.getResult();
                                       // A cancelled dialog yields an empty File, so `chosen` is
                                       // not called then.
                                       if (file != juce::File()) chosen(file.getFullPathName());
                                   });
    };

    connect_preset_browser();
    services.effect_preset_menu = [this](int kind) { Effect_Preset_Menu(kind); };
    main_screen->frame_draw_tools->warn = [this](const juce::String& title, const juce::String& message)
    {
        // The entry is looked up when the warning is raised, so a replacement put into services
        // later takes effect here too.
        if (services.alert) services.alert(juce::MessageBoxIconType::WarningIcon, title, message);
    };

    // Ticks arrive through the message loop, so none can run before this constructor has returned
    // to it.
    startTimer(5);
    save_folder_path = nullptr;
    // The change from the empty size calls resized(), which reads the exchange tables,
    // oc_component and the overlays; these must be ready by now.
    setSize(layout::kWindowWidth, layout::kWindowHeight);
}

Zendra_Synth_GUI::~Zendra_Synth_GUI()
{
    // Comes first so that no tick meets a half-dismantled window.
    stopTimer();
    end_slider_gesture();
    // Records the editor's pump has not taken go with the window.
    delete_all_command_posts(*posts);
    // The sound chooser's and the other choosers' pending dialogs go before the members that their
    // callbacks could reach.
    sound_chooser.reset();
    preset_dialog.reset();
    effect_preset_chooser.reset();
    if (lfo_screen != nullptr)
    {
        // The snapshot record is released here by its command code, while lfo_screen still exists,
        // and the pointer is cleared so that nothing later sees the freed record.
        post_take::object_free(cmd::LfoSnapshot, lfo_screen->lfo_data);
        lfo_screen->lfo_data = nullptr;
    }
    juce::ImageCache::releaseUnusedImages();
    delete[] save_folder_path;
    save_folder_path = nullptr;
    // A worker still running (an import or an archive install) stops before the controls it
    // reports to go, so a window closed meanwhile leaves no thread behind.
    if (import_thread != nullptr)
    {
        // Asks the thread to exit and waits up to 4 seconds. The delete that follows also frees
        // the frame buffers the worker still holds.
        import_thread->stopThread(4000);
        delete import_thread;
        import_thread = nullptr;
        thread_mode = -1;
    }
    // Resets the controls one by one in creation order; clear() then drops only empty pointers.
    // The plain pointers in the typed and poster arrays dangle from here on, so nothing below may
    // use them.
    for (auto& child : children)
        child.reset();
    children.clear();
    for (auto& overlay : knob_overlay)
        overlay.reset();
    for (auto& overlay : oc_overlay)
        overlay.reset();
    // Controls and overlays keep a pointer to this block, so it has to outlive them.
    delete exchange;
    exchange = nullptr;
    // JUCE requires a look-and-feel to be detached before it is destroyed, and look_and_feel is a
    // member that goes after this body.
    tooltip_window.setLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
}

// Copies the static layout into the exchange. Zones, knobs and controls are indexed by table
// position, whereas lights are stored under their own index field, which may differ from their
// position.
void Zendra_Synth_GUI::fill_tables()
{
    GUI_Exchange& x = *exchange;
    for (int z = 0; z < layout::kZoneCount; ++z)
    {
        x.zone_x[z] = layout::zones[z].bounds.x;
        x.zone_y[z] = layout::zones[z].bounds.y;
    }
    for (int k = 0; k < layout::kKnobCount; ++k)
    {
        const layout::Knob_Layout& knob = layout::knobs[k];
        x.knob_x[k] = knob.bounds.x;
        x.knob_y[k] = knob.bounds.y;
        x.knob_w[k] = knob.bounds.w;
        x.knob_h[k] = knob.bounds.h;
        x.knob_overlay_side[k] = knob.overlay_side;
        x.knob_zone[k] = knob.zone;
        x.knob_strip_y[k] = knob.strip_y;
        x.knob_param[k] = knob.param;
        x.knob_default[k] = knob.default_value;
    }
    for (int c = 0; c < layout::kControlCount; ++c)
    {
        x.oc_zone[c] = layout::controls[c].zone;
        x.oc_overlay_side[c] = layout::controls[c].overlay_side;
        x.oc_param[c] = layout::controls[c].param;
    }
    for (const layout::Light_Layout& light : layout::lights)
        x.light_zone[light.index] = light.zone;
    fill_name_tables(x);
    for (int p = 0; p < GUI_Exchange::kParams; ++p)
    {
        // The arrays start at zero, and 0 is a real controller number, so "none" has to be written
        // as -1. The low end stays 0, which makes the starting range 0 to 1.
        x.param_controller[p] = -1;
        x.param_range_high[p] = 1.0f;
    }
}

void Zendra_Synth_GUI::create_children()
{
    // Finds the host parameter for a layout entry. A missing list, a negative number such as the
    // -1 of a control without a parameter, or a number past the end gives null, which is passed on
    // to the control.
    const auto record = [this](int param) -> VARN_HOST_PARAM*
    {
        if (host_params == nullptr || param < 0 || param >= static_cast<int>(host_params->size())) return nullptr;
        return (*host_params)[static_cast<size_t>(param)];
    };
    const auto zone = [this](int z)
    {
        // The component is stored twice: typed for direct calls and as a POST_COMMAND for
        // for_each_poster. The other control loops follow the same pattern.
        zone_component[z] = add_child(std::make_unique<ZONE>(z, exchange), to_rect(layout::zones[z].bounds), 0);
        zone_posters[z] = zone_component[z];
    };

    for (int z : kZonesBeforeTube)
        zone(z);
    tube_display = add_child(std::make_unique<Tube_Animation>(exchange),
                             to_rect(layout::children[layout::kTubeDisplay].bounds), 1);
    for (int z : kZonesAfterTube)
        zone(z);

    for (int k : kKnobCreationOrder)
    {
        const layout::Knob_Layout& knob = layout::knobs[k];
        knob_component[k] = add_child(std::make_unique<KNOB>(knob.small, k, exchange, record(knob.param)),
                                      to_rect(layout::knob_place(k)), knob_focus_order(k));
        knob_posters[k] = knob_component[k];
    }
    for (int i = 0; i < layout::kLightCount; ++i)
    {
        const layout::Light_Layout& light = layout::lights[i];
        light_component[light.index] = add_child(
            std::make_unique<OC_LFO_LIGHT>(light.index, exchange, record(light.param)), to_rect(light.bounds), 1);
        // The poster array goes by table position, light_component by the light's own index.
        // Selectors differ in the same way: posters by position, oc_selector by control number.
        selector_light_posters[i] = light_component[light.index];
    }
    for (int i = 0; i < layout::kSelectorCount; ++i)
    {
        const layout::Selector_Layout& selector = layout::selectors[i];
        oc_selector[selector.control] =
            add_child(std::make_unique<OC_SEL>(selector.control, exchange, record(selector.param)),
                      to_rect(selector.bounds), selector_focus_order(selector.control));
        mode_selector_posters[i] = oc_selector[selector.control];
    }

    const auto place = [](layout::Child c) { return to_rect(layout::children[c].bounds); };
    frame_number = add_child(std::make_unique<FRAME_NUMBER>(), place(layout::kFrameNumber), 0);
    frame_number_poster = frame_number;
    lfo_screen = add_child(std::make_unique<LFO_SCREEN>(exchange), place(layout::kLfoPage), 0);
    info_bar = add_child(std::make_unique<INFO_BARRE>(exchange), place(layout::kInfoBar), 0);
    main_screen = add_child(std::make_unique<MAIN_SCREEN>(exchange), place(layout::kFramePage), 0);
    page_selector = add_child(std::make_unique<MAIN_SCREEN_SELECT>(), place(layout::kPageSelector), 0);
    master_light[0] = add_child(std::make_unique<MASTER_LIGHT>(exchange, 0), place(layout::kMasterLightLeft), 0);
    master_light[1] = add_child(std::make_unique<MASTER_LIGHT>(exchange, 1), place(layout::kMasterLightRight), 0);
    preset_chooser = add_child(std::make_unique<PRESET_CHOOSER>(exchange), place(layout::kPresetChooser), 0);
    preset_chooser_poster = preset_chooser;
    // Built outside add_child because the colour and the listener are set on the button before
    // ownership moves; `button` is empty afterwards.
    auto button = std::make_unique<juce::TextButton>(juce::String());
    button->setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF0A090A));
    button->addListener(this);
    text_button = add_child(std::move(button), place(layout::kTextButton), 0);
    arrow_pad = add_child(std::make_unique<C_LFO_Arrows>(exchange), place(layout::kArrowPad), 0);
    for (int z : kSwitchCreationOrder)
    {
        // The switch of zone 1 gets no explicit focus order, that of zone 8 gets 2 and the others
        // get 1.
        zone_switch[z] = add_child(std::make_unique<ON_OFF>(z, exchange), to_rect(layout::zones[z].switch_bounds),
                                   z == 1 ? 0 : (z == 8 ? 2 : 1));
        switch_posters[z] = zone_switch[z];
    }
    for (int slot = 0; slot < layout::kDestinationCount; ++slot)
    {
        const layout::Destination_Layout& box = layout::destinations[slot];
        destination_box[slot] = add_child(std::make_unique<DESTINATION>(box.box, exchange), to_rect(box.bounds), 0);
        destination_posters[slot] = destination_box[slot];
    }
    lfo_visualizer = add_child(std::make_unique<LFO_Graphic_Visualizer>(0, exchange), place(layout::kLfoVisualizer), 1);
    value_entry = add_child(std::make_unique<Input_Value>(nullptr), place(layout::kValueEntry), 1);
    env_screen = add_child(std::make_unique<ENV_SCREEN>(), place(layout::kEnvelopePage), 0);
    option_screen = add_child(std::make_unique<OPTION_SCREEN>(exchange), place(layout::kOptionPage), 0);
    option_page_poster = option_screen;
    midi_screen = add_child(std::make_unique<MIDI_SCREEN>(exchange), place(layout::kMidiLearnPage), 3);
    preset_screen = add_child(std::make_unique<PRESET_SCREEN>(), place(layout::kPresetPage), 4);
    // Steps through consecutive layout::Child values from kRecorderButton, so the kOverlayButtons
    // entries must stay adjacent and in this order in that enum.
    for (int b = 0; b < kOverlayButtons; ++b)
        overlay_button[b] = add_child(std::make_unique<TQ_Button>(0),
                                      place(static_cast<layout::Child>(layout::kRecorderButton + b)), 0);
    hold_button = add_child(std::make_unique<HOLD_BUTTON>(exchange), place(layout::kHoldButton), 100);
    lfo_animation = add_child(std::make_unique<LFO_Animation>(), place(layout::kLfoStepEditor), 1);
    small_preview = add_child(std::make_unique<Frame_View_Animation_Little>(), place(layout::kSmallPreview), 1);
}

// Resolves, for each control number, the component on screen that stands for it: a selector, a
// destination box, a light or, for other kinds, the frame number.
void Zendra_Synth_GUI::fill_pointer_arrays()
{
    for (int c = 0; c < kControls; ++c)
    {
        const layout::Control_Layout& control = layout::controls[c];
        switch (control.stands_kind)
        {
        case 0:
            oc_component[c] = oc_selector[control.stands_index];
            break;
        case 1:
            // Boxes are searched by their own number because destination_box is ordered by slot.
            // Without a match the entry keeps its previous value.
            for (DESTINATION* box : destination_box)
                if (box != nullptr && box->box == control.stands_index) oc_component[c] = box;
            break;
        case 2:
            oc_component[c] = light_component[control.stands_index];
            break;
        default:
            oc_component[c] = frame_number;
            break;
        }
        // Clears the lookup slot only; a component that was there still belongs to children. Since
        // this happens inside the loop, a later control of kind 0 that stands for this slot would
        // find null.
        if (!control.has_selector) oc_selector[c] = nullptr;
    }
    import_thread = nullptr;
    thread_mode = -1;
}

// Places a 40 by 30 overlay beside a control with a gap of 2, centred along that side. For a
// control at 100, 50 of size 60 by 40, left gives 58, 55, right 162, 55, above 110, 18 and below
// 110, 92. resized() takes the size from kOverlayWidth and kOverlayHeight, so the numbers here
// must agree with those. An unknown side returns the control's own corner.
juce::Point<int> Zendra_Synth_GUI::overlay_place(int x, int y, int w, int h, int side)
{
    switch (side)
    {
    case layout::kLeft:
        return {x - 42, y + (h - 30) / 2};
    case layout::kRight:
        return {x + w + 2, y + (h - 30) / 2};
    case layout::kAbove:
        return {x + (w - 40) / 2, y - 32};
    case layout::kBelow:
        return {x + (w - 40) / 2, y + h + 2};
    default:
        return {x, y};
    }
}

void Zendra_Synth_GUI::resized()
{
    // Replaces the bounds zone 0 got from the zone table when it was created.
    if (zone_component[0] != nullptr) zone_component[0]->setBounds(to_rect(layout::kZone0Placed));
    for (int i = 0; i < kKnobSlots; ++i)
    {
        // Knobs 3 to 14 borrow the place of knobs 0 to 2, and 18 to 23 that of 15 to 17: overlay 7
        // sits at knob 1, overlay 20 at knob 17.
        int k = i;
        if (i >= 3 && i <= 14)
            k = i % 3;
        else if (i >= 18 && i <= 23)
            k = 15 + (i - 15) % 3;
        const juce::Point<int> at = overlay_place(exchange->knob_x[k], exchange->knob_y[k], exchange->knob_w[k],
                                                  exchange->knob_h[k], exchange->knob_overlay_side[k]);
        if (knob_overlay[i] != nullptr) knob_overlay[i]->setBounds(at.x, at.y, kOverlayWidth, kOverlayHeight);
    }
    for (int j = 0; j < kControls; ++j)
    {
        // Only the side is shared within these groups. The position comes from the control's own
        // component, so overlay 12 uses the bounds of control 12 with the side of control 10.
        int m = j;
        if (j >= 5 && j <= 9)
            m = 5;
        else if (j >= 10 && j <= 14)
            m = 10;
        else if (j >= 15 && j <= 19)
            m = 15;
        else if (j >= 44 && j <= 46)
            m = 44;
        if (oc_component[j] == nullptr || oc_overlay[j] == nullptr) continue;
        const juce::Rectangle<int> r = oc_component[j]->getBounds();
        const juce::Point<int> at =
            overlay_place(r.getX(), r.getY(), r.getWidth(), r.getHeight(), exchange->oc_overlay_side[m]);
        oc_overlay[j]->setBounds(at.x, at.y, kOverlayWidth, kOverlayHeight);
    }
}

// Calls fn for the window first and then for its controls in a fixed order, skipping empty slots
// such as zones without a switch. fn runs before this returns and is not kept.
void Zendra_Synth_GUI::for_each_poster(const std::function<void(POST_COMMAND&)>& fn)
{
    const auto visit = [&fn](POST_COMMAND* poster)
    {
        if (poster != nullptr) fn(*poster);
    };
    visit(this);
    for (POST_COMMAND* knob : knob_posters)
        visit(knob);
    for (POST_COMMAND* selector : mode_selector_posters)
        visit(selector);
    for (POST_COMMAND* destination : destination_posters)
        visit(destination);
    visit(frame_number_poster);
    for (POST_COMMAND* light : selector_light_posters)
        visit(light);
    for (int i = 0; i < kZones; ++i)
    {
        visit(zone_posters[i]);
        visit(switch_posters[i]);
    }
    visit(option_page_poster);
    visit(preset_chooser_poster);
    visit(lfo_screen);
    visit(info_bar);
}

juce::Image snapshot_window(std::vector<VARN_HOST_PARAM*>* params)
{
    // A temporary window is enough: its constructor builds and sizes everything without a desktop
    // window. The snapshot is taken at scale 1, so the image measures kWindowWidth by
    // kWindowHeight, and it outlives the window, which is destroyed on return.
    Zendra_Synth_GUI window(params);
    return window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);
}
