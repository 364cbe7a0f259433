#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/COMMAND_POST.h"
#include "engine/EngineConstants.h"
#include "engine/blink_tables.h"
#include "engine/lfo_snapshots.h"
#include "engine/option_lists.h"
#include "engine/random_source.h"
#include "engine/tables/engine_tables.h"
#include "formats/effect_preset_file.h"
#include "engine/frames/frame_import.h"

class Engine_Tables;
class Option_Settings;
class Data_Folder;
class Host_Mirror;
class Block_State;
class Note_Input;
class Voice_Engine;
class Modulation;
class Effects_Chain;
class Preset_Store;
class File_Jobs;

// The command core: dispatch of the editor's records, the value texts, the modulation binding
// rules and knob letters, the refresh messages to the editor and the editor-view state they keep.
class Command_Core
{
public:
    Command_Core(Engine_Tables& tables_, Option_Settings& settings_, Data_Folder& data_folder_,
                 Host_Mirror& host_mirror_, Block_State& block_state_, Note_Input& notes_, Voice_Engine& voice_engine_,
                 Modulation& modulation_, Effects_Chain& chain_, Preset_Store& preset_store_, File_Jobs& file_jobs_,
                 POST_COMMAND& poster_)
        : tables(tables_), settings(settings_), data_folder(data_folder_), host_mirror(host_mirror_),
          block_state(block_state_), notes(notes_), voice_engine(voice_engine_), modulation(modulation_), chain(chain_),
          preset_store(preset_store_), file_jobs(file_jobs_), poster(poster_)
    {
    }
    Command_Core(const Command_Core&) = delete;
    Command_Core& operator=(const Command_Core&) = delete;

    // Sibling parts this one reads and drives.
    Engine_Tables& tables;
    Option_Settings& settings;
    Data_Folder& data_folder;
    Host_Mirror& host_mirror;
    Block_State& block_state;
    Note_Input& notes;
    Voice_Engine& voice_engine;
    Modulation& modulation;
    Effects_Chain& chain;
    Preset_Store& preset_store;
    File_Jobs& file_jobs;
    POST_COMMAND& poster;

    // The frame set as a whole: size, frame-tool operations, worker requests and installs.
    Frame_Import frame_import{*this};

    // --- dispatch ----------------------------------------------------------------------------------

    // Executes the editor's records in order on the audio thread; deletes none of them.
    void COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(std::vector<COMMAND_POST*>* batch);
    // Runs the handler of one record; false when its code has no handler (the record is skipped).
    bool COMMAND_Execute_One(COMMAND_POST* post);

    // Handlers of the knob, light, zone and destination commands.
    void Command_565_Knob_Press(COMMAND_POST* post);
    void Command_569_Knob_Drag(COMMAND_POST* post);
    void Command_570_Zone_Switch(COMMAND_POST* post);
    void Command_572_Show_Envelope(COMMAND_POST* post);
    void Command_576_Legato_Light(COMMAND_POST* post);
    void Command_577_Mono_Light(COMMAND_POST* post);
    void Command_581_Set_Other_Control(COMMAND_POST* post);
    void Command_582_LFO_Destination_Drag(COMMAND_POST* post);
    void Command_583_Envelope_Destination_Drag(COMMAND_POST* post);
    void Command_584_Blink_Tables(COMMAND_POST* post);
    void Command_585_Enter_Knob(COMMAND_POST* post);
    void Command_586_Leave_Knob(COMMAND_POST* post);
    void Command_587_Enter_Other_Control(COMMAND_POST* post);
    void Command_588_Leave_Other_Control(COMMAND_POST* post);
    void Command_589_Choose_Destination(COMMAND_POST* post);
    void Command_590_Light_Drag_Blink(COMMAND_POST* post);
    void Command_601_Lights_And_LFO_Screen(COMMAND_POST* post);
    void Command_602_Tube_Animation(COMMAND_POST* post);
    void Command_603_Frame_View(COMMAND_POST* post);
    void Command_651_Hold(COMMAND_POST* post);
    void Command_655_Level_Meters(COMMAND_POST* post);

    // Handlers of the LFO, step-sequencer, frame, movie, effect-preset, MIDI-learn, option, preset,
    // randomizer and import commands. Those defined in engine/commands/command_handlers_pending.cpp accept
    // their record and ignore it.
    void Command_571_Show_LFO(COMMAND_POST* post);
    void Command_591_592_Reset_Light_Drag(COMMAND_POST* post);
    void Command_593_596_Light_Drag(COMMAND_POST* post);
    void Command_597_598_Exchange_Lights(COMMAND_POST* post);
    void Command_599_Record_LFO(COMMAND_POST* post);
    void Command_604_607_Step_Editor(COMMAND_POST* post);
    void Command_608_Modifier_Keys(COMMAND_POST* post);
    void Command_609_612_Step_Arrows(COMMAND_POST* post);
    void Command_614_622_Frame_View_Mouse(COMMAND_POST* post);
    void Command_623_Save_Effect_Preset(COMMAND_POST* post);
    void Command_624_Load_Effect_Preset(COMMAND_POST* post);
    void Command_625_Imported_Frames(COMMAND_POST* post);
    void Command_628_Preset_Names(COMMAND_POST* post);
    void Command_633_Load_Preset(COMMAND_POST* post);
    void Command_634_Randomize(COMMAND_POST* post);
    void Command_635_Rescan_Presets(COMMAND_POST* post);
    void Command_636_Save_Preset(COMMAND_POST* post);
    void Command_641_Page_Change(COMMAND_POST* post);
    void Command_642_Frame_Operation(COMMAND_POST* post);
    void Command_643_Import_Sound_File(COMMAND_POST* post);
    void Command_644_647_Movies(COMMAND_POST* post);
    void Command_648_649_Clean_Up_Sends(COMMAND_POST* post);
    void Command_650_Set_Option(COMMAND_POST* post);
    void Command_652_MIDI_Menu_States(COMMAND_POST* post);
    void Command_653_MIDI_Screen_Info(COMMAND_POST* post);
    void Command_654_MIDI_Learn_Edit(COMMAND_POST* post);

    // Effect presets (engine/commands/effect_preset_commands.cpp): the effect section as a file's
    // contents, and a read file applied for kind 0 multi-effect, 1 delay, 2 reverb or 3 all.
    void Fill_Effect_Preset(Effect_Preset_File& out);
    void Apply_Effect_Preset(const Effect_Preset_File& in, int kind, Effect_Preset_Read result);
    void Apply_Effect_Preset_LFO_E(const Effect_Preset_File& in);

    // --- shared steps of the knob and control commands ----------------------------------------------

    // Composes the value text of host parameter `param` for `value` into slot 0, lights up `zone`
    // and posts it (501, a new 128-byte buffer). Parameters outside 0..109 post nothing.
    void Post_Value_Text(int param, float value, int zone);
    // MIDI-learn selection of a host parameter (only on the MIDI-learn page).
    void MIDI_Learn_Select(int param);
    // The value a knob drag shows after the knob's grid snapping (v is clamped to 0..1 first).
    float Snap_Knob_Value(int knob, float value);
    // v snapped to an n-point grid over 0..1 (halves round upwards); 0 when n <= 1.
    static float Grid_Snap(float value, double points);
    void Mark_Preset_Modified();
    // Forces a frame view redraw (knobs 28-30).
    void Frame_View_Refresh();
    // Switches a dark zone on when the user touches one of its controls (option "AUTO LIGHT UP PANELS").
    void RV_Function_Auto_On_Zone(int zone);
    // The on/off control of a switchable zone, -1 for zones without a switch.
    static int Zone_Switch_Control(int zone);
    // 1 when any of the delay, multi-effect and reverb switches is on.
    int Effects_Zone_State() const;
    // Posts 506 for destination box `slot` (0..5) with destination `destination` and its send knob.
    void Post_Destination_Box(int slot, int destination, int send_knob);

    // --- value texts -----------------------------------------------------------------------------

    // Writes the text of host parameter `param` (0..109) for `value` (0..1) into value_text[slot].
    // Out-of-range parameters or slots leave the slot empty (or untouched for a bad slot).
    void RV_Get_Sentence_To_Print(int param, float value, int slot, bool valueOnly);
    // Decimal text; "-" before negatives. Returns `out` (at least 12 bytes).
    static char* RV_itoa(int value, char* out);
    // As RV_itoa with "+" before positive values.
    static char* RV_itoa_plus(int value, char* out);
    // Two-decimal fixed-point text, truncated toward zero. `out` holds at least 16 bytes.
    static char* RV_ecvt(char* out, double value);
    // -1, 0, 1, 2 or 3: which LFO or envelope the live modulation displays follow.
    int get_view_mode() const;
    // Frequency of MIDI note n (13.75 x 2^((n-9)/12)) and the mean of n and n+1 (last = note 127).
    static float Note_Frequency(int note);
    static float Note_Threshold(int note);
    // Display name of a host parameter as the value texts show it ("" outside 0..109).
    static const char* Display_Name(int param);
    // The two-bar span in seconds at the current tempo (the last valid tempo and ratio are used).
    double Two_Bar_Seconds();
    // Appends the tempo count of `seconds` ("3 16ths and 12 ms (762 ms)") to `out`.
    void Append_Tempo_Count(char* out, size_t size, float seconds);

    char value_text[4][128] = {};
    // Text kind 0..12 of each host parameter.
    static const int32_t value_text_kind[kHostParamCount];
    // The tempo and ratio the value texts last saw valid (tempo > 0, ratio > 0, both finite).
    double value_text_tempo = 120.0;
    double value_text_ratio = 1.0;

    // --- binding rules and knob letters -----------------------------------------------------------

    bool RV_Allow_LFO_Bind_Knob(int k);
    bool RV_Allow_ADSR_Bind_Knob(int k);
    // Accepts a drop of the dragged send on other control c (command 587 and the blink tables).
    bool Allow_Bind_Other_Control(int c);
    // New 50-byte buffers with the letters of the modulating LFOs / envelopes, or null.
    char* get_lfo_letters_on_knob(int target);
    char* get_adsr_letters_on_knob(int target);
    // The same letters written into a blink table's slot; false (slot untouched) when there are none.
    bool Write_LFO_Letters_On_Knob(int target, char (&text)[kBlinkLetterBytes]) const;
    bool Write_ADSR_Letters_On_Knob(int target, char (&text)[kBlinkLetterBytes]) const;
    // Whether any send of the dragging kind drives the knob / control with a non-neutral amount.
    bool Knob_Modulated_By(bool lfo_kind, int knob) const;
    bool Control_Modulated_By(bool lfo_kind, int control) const;

    static const int32_t destination_knob[Engine_Tables::kDestinationCount];
    static const int32_t destination_oc[Engine_Tables::kDestinationCount];
    static const int32_t destination_param[Engine_Tables::kDestinationCount];
    static const uint8_t knob_is_destination[kKnobCount];
    static const uint8_t oc_is_target[kControlCount];

    // Blink tables posted with 530, 532 and 534 (engine/blink_tables.h), taken from the engine's pool.
    template <std::size_t N> using Blink_Table = BlinkTable<N>;
    using Light_Blink_Table = LightBlinkTable;
    BlinkTablePool blink_tables{kBlinkTableSets};
    // Option lists posted with 556 (engine/option_lists.h). A refresh that finds none free waits for
    // a later block; only the newest state is sent.
    OptionListPool option_lists{kOptionListSets};
    bool options_refresh_pending = false;

    // The processor's count of open editors, read on any engine thread; null (no processor) counts
    // as open. Without an editor, refreshes that only feed the editor are not built: a new editor
    // receives the whole state when it starts.
    const std::atomic<int>* open_editor_count = nullptr;
    bool Editor_Listening() const
    {
        return open_editor_count == nullptr || open_editor_count->load(std::memory_order_acquire) > 0;
    }

    // --- refresh messages ------------------------------------------------------------------------

    void Update_All_Black_Zone();
    void Update_Black_Zone(int zone);
    void RV_Refresh_Zones();
    void lfo_screen_repaint();
    void refresh_all_destination();
    void redraw_oscillator(bool force);
    void generate_all_message_for_blinking(bool blink);
    void Update_all_options_to_GUI();
    void update_ALL_knob_and_OC_to_GUI();
    void update_OC_to_GUI(int c);
    // Posts everything a new editor needs (paths, lists, zones, options, views, values). Called on
    // the message thread with the processor's callback lock held, so no block runs meanwhile.
    void Create_And_Send_Message_To_Create_GUI(bool unused);
    // Posts 542-545: the effect-preset, movie, option-path and preset folder texts.
    void Post_Path_Texts();

    // --- layout tables shared with the editor (zones of knobs and controls, control -> host) --------

    // Zone (panel) of each knob and other control; the editor's layout uses the same values.
    static const int32_t knob_zone[kKnobCount];
    static const int32_t oc_zone[kControlCount];
    // Host parameter of each other control (-1 none).
    static const int32_t oc_param[kControlCount];

    // --- fields ----------------------------------------------------------------------------------

    // Shown LFO (0..4), shown envelope (0..2) and editor page (0 oscillator, 1 envelopes,
    // 2 options, 3 MIDI learn, 4 presets).
    int shown_lfo = 0;
    int shown_envelope = 0;
    int current_page = 0;
    // Live frame-position modulation (-1 none) and pen state shown in the frame view.
    float frame_position_modulation = -1.0f;
    float pen_pressure = 0.0f;
    float pen_size = 0.0f;
    // Frame-effect amount the frame view uses and the effect-7 level kept between redraws.
    float frame_effect_amount = 1.0f;
    float held_sample = 0.0f;
    // Light animation follows the live signal.
    uint8_t light_animation = 1;

    // A selector light's shown level changed and must be posted (509).
    uint8_t light_changed[kSelectorLightCount] = {};

    // LFO screen cursor.
    float lfo_display_phase = 0.0f;
    float lfo_display_speed = 0.0f;
    uint8_t lfo_display_active = 0;

    // Frame view.
    uint8_t oscillator_redraw_pending = 0;
    int shown_frame = -1;
    float* shown_frame_pointer = nullptr;
    bool frame_view_hover = false;
    bool frame_view_hover_before = false;
    float pen_target_x = 0.5f;
    float pen_target_y = 0.5f;
    float pen_target_raw_x = 0.5f;

    // --- services the commands call: option switches, LFO and MIDI-menu refreshes, voice stops -----

    void switch_to_lfo(int lfo);
    void RV_Update_LFO_Light_State_STRAIGHT();
    // Posts the MIDI-learn state of every knob and other control with a host parameter (531, 533
    // with i3 = 2): bound ones with their controller text, the selected unbound one at the blink
    // phase and, with `all`, the rest dark.
    void generate_all_message_for_MIDI_menu(bool all);
    // Posts 557, the MIDI-learn page's content: state, selection and its binding with value texts.
    void send_midi_screen_info();
    // Entering the MIDI-learn page (3) starts learning afresh and sends the page its state; any
    // other page ends learning.
    void settle_learn_state_for_page(int page);
    // A new 50-byte text "74 (1)", "PB (16)" or "AFT (3)" (controller and channel + 1) from the
    // poster's buffers, or null for a parameter outside 0..109 (or no buffer free).
    char* get_midi_letters_on_param(int param);
    // The value range capture takes for host parameter `param`: its knob's value, replaced by
    // its other control's when it has one, else 0.
    float Learn_Current_Value(int param) const;
    // 652 on the envelope and option pages: the modulated knobs and controls with their letters and
    // a copy of their live trace (531, 533), for the LFO sends or the AHDSR sends.
    void Post_Modulation_Letters(bool lfo_pass);
    // The editor's modifier keys, mirrored by command 608.
    bool modifier_alt = false;
    bool modifier_ctrl = false;
    bool modifier_shift = false;

    // Selector lights (LFO A..E, AHDSR A..C and the others): shown level and target.
    float selector_light_level[kSelectorLightCount] = {};
    float selector_light_target[kSelectorLightCount] = {};

    // --- LFO selection, exchange, compaction and the knob recorder (lfo_commands.cpp) ------------

    // Copies every field of LFO `lfo` (0..4) into `out`, and back; nothing else changes.
    void RV_Function_Store_LFO(LFO_All_Data* out, int lfo);
    void RV_Function_Retrieve_LFO(const LFO_All_Data* in, int lfo);
    // The lowest LFO with no destination and a shape other than the note sequencer; -1 when none.
    int RV_Function_Find_First_Free_LFO() const;
    // Turns the recorder's most recent take into LFO `lfo`.
    void RV_Function_Assign_Recorded_LFO_Messages_perform(int lfo);
    // Exchanges every field of LFOs a and b and re-sends their send knobs and type, shape and rate
    // controls (to the host as well).
    void Exchange_LFOs(int a, int b);
    // Posts 524 with a snapshot of LFO `lfo`; when no snapshot is free the post waits for the
    // next light refresh.
    void Post_LFO_Snapshot(int lfo);
    // Pushes other control c's value to its host parameter (when it has one).
    void Push_Control_To_Host(int c);
    LfoSnapshotPool lfo_snapshots{kLfoSnapshotSets};
    bool lfo_snapshot_pending = false;

    // --- step-sequencer editing (step_editor.cpp) -----------------------------------------------

    // One drawn point (x, y in LFO-screen pixels) into the 16 steps / 140 fine steps of the shown LFO.
    void RV_Function_LFO_SSEQ(int x, int y);
    void RV_Function_LFO_SSEQ_FINE(int x, int y);
    // The value stored for a drawn or shifted value v (-1..1) under the held modifier keys.
    float RV_Function_Quantize_LFO_SSEQ_Value(float v);
    // The note-sequencer cell edit or random pattern of a press at (x, y).
    void Note_Sequencer_Press(int x, int y);
    int sseq_drawing = 0;
    int sseq_first_point = 0;
    int sseq_last_step = 0;
    float sseq_last_value = 0.0f;
    int sseq_height = 91; // pixels of the step drawing area
    // The random pattern's generator, seeded from the time (seconds) at every throw.
    RandomSource pattern_random;

    // --- frame pen and frame-view mouse (frame_pen.cpp) -------------------------------------------

    // Applies the draw tool to frame `frame` (modulo the frame count) of the engine's current frame
    // set at pen position x (0..1) and level y (0..1, 1 = top); `size` is the pen's half-width as a
    // fraction of the frame; `pressure` is not used.
    void RV_Draw_Draw_Screen_X_Y_P_S_F_From_Engine(float x, float y, float size, float pressure, int frame);
    // The frame shown in the view (of the engine's current set), or null without frames.
    float* Shown_Pen_Frame();
    // The modulated frame-effect amount of the playing voice, -1 when none plays.
    float Frame_Effect_Amount_Modulated() const;
    int size_drag_state = 0;
    int size_drag_start_y = 0;
    float size_drag_start_value = 0.0f;
    float stroke_start_frame[kFrameSize] = {};
    bool line_valid = false;
    float line_level = 0.0f;
    int line_left = 0;
    int line_right = 0;
    // The noise tool's generator.
    RandomSource pen_random;

    // --- randomizer (randomizer.cpp) -------------------------------------------------------------

    // Rewrites the sound from seed s (0..5,566,203); `clock` draws the number of sends per LFO.
    void Randomize_Sound(int s, ClockGenerator& clock);
    // The seeded draw D(c) of seed s: 0..0.9999 in steps of 0.0001.
    static float Seeded_Draw(int s, int c);
    int randomizer_seed = 0;
};
