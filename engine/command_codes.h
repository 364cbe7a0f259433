#pragma once

// The codes of the command records (COMMAND_POST::code). 501..562 travel from the engine to the
// editor, 565..655 from the editor to the engine. The enum is unscoped inside its namespace so a
// name converts to the int that the records hold: `POST(true, cmd::KnobValue, ...)`,
// `case cmd::KnobPress:`, `post->code == cmd::ValueText`. Numbers without a name here are not
// used by either side. Fields not named in a comment are 0 or null.
namespace cmd
{
enum Code : int
{
    // ---- engine -> editor ----
    ValueText = 501,            // text: new 128-byte value text of the control just touched
    PresetModified = 502,       // i1: 1 while the sound differs from the preset last loaded
    KnobValue = 503,            // index = i1: knob 0..75; f1: its value
    ControlValue = 505,         // index = i1: other control 0..55; f1: value; i3: draw mode 0..9 (control 29);
                                // control 27: f1 = frame position, f2 = frame count
    SendDestination = 506,      // index: send slot 0..5; i1: destination 0..90; i2: 1 when the send acts
    SendActive = 507,           // index: send slot 0..5; i2: 1 when the send acts
    ShownLfo = 508,             // i1: LFO 0..4 shown on the LFO page
    LightLevel = 509,           // index = i1: selector light 0..22; f1: its level
    ShownEnvelope = 510,        // i1: envelope 0..2 shown on the envelope page
    LegatoMonoLights = 522,     // no fields: the legato and mono lights (21, 22) repaint
    ZoneState = 523,            // i1: zone 0..13; i2: 1 active, 0 dark
    LfoSnapshot = 524,          // object: new LFO_All_Data of the shown LFO (the editor keeps it)
    LfoShape = 525,             // data: new 1,024-float shape of the shown LFO; i1: 1 shows its send boxes
    LfoSendDragMark = 526,      // i1: 1 while an LFO send is dragged; the editor answers RequestBlinkTables
    EnvelopeSendDragMark = 527, // i1: 1 while an AHDSR send is dragged; answered as above
    LightDragMark = 528,        // i1: 1 while an LFO or envelope light is dragged; answered as above
    KnobBlinkTable = 530,       // object: blink table of the 76 knobs
    KnobBlink = 531,            // index: knob; i1 blink, i2 modulated, i3 drag kind (2 = MIDI learn), f1 level,
                                // d1 trace position, text letters, data new 1,024-float trace
    ControlBlinkTable = 532,    // object: blink table of the 56 other controls
    ControlBlink = 533,         // index: other control; fields as KnobBlink
    LightBlinkTable = 534,      // object: blink table of the 23 selector lights
    LightBlink = 535,           // index: light; f1: blink phase; i1 = 1; i3: 8 LFO lights, 9 AHDSR lights
    NoKnobActivity = 536,       // no fields: nothing was recorded to turn into an LFO (a warning)
    NoFreeLfo = 538,            // i1 = 1: every LFO is in use, nothing recorded
    LfoScreen = 539,            // f1 cursor, f2 speed, i1 shape 0..17, i2 rate step 0..43, i3 1 shows the cursor
    FrameView = 540,            // new frame: data 298 points, d1 pen level, d2 effect amount, f1/f2 pen target,
                                // f3 pen half width, i1 draw mode 0..9, i2 pointer over the view, i3 point step
    FramePen = 541,             // same frame: d1, f1..f3 and i2 as FrameView
    EffectPresetsFolder = 542,  // text: new 512-byte path of the effect-presets folder
    MoviesFolder = 543,         // text: new 512-byte path of the movies folder
    OptionPathText = 544,       // text: new 512-byte path-type option text
    PresetsFolder = 545,        // text: new 512-byte presets folder path; i1 folder, i2 preset
    PresetListing = 546,        // object: send_folder_and_preset_list; text: current preset name
    PresetLoaded = 547,         // i1: preset index; text: new 256-byte preset name
    TubeAnimation = 549,        // f1: tube level; i1: 1 when the tube is on
    FrameBackground = 550,      // no fields: the frame background repaints
    ShownPage = 551,            // i1: page 0..4 (oscillator, envelope, options, MIDI learn, presets)
    EnvelopeZoom = 552,         // f1: envelope drawing's horizontal scale, pixels per second
    NoteVelocity = 553,         // f1: velocity of the note just started
    SoundActive = 554,          // i1: 1 when sound starts, 0 when it stops
    OptionList = 556,           // object: new std::vector<Option_type*> of 243 copies; i1: option line count
    MidiLearnScreen = 557,      // i1 learn state, i2 parameter or -1, d1 channel, f1 upper end, f2 lower
                                // end, i3 controller, text lower-end text, object upper-end text
    ModifierDisplay = 558,      // i1: preset title bar's button mode (3 while a modifier key is held)
    LevelMeters = 559,          // f1: left, f2: right output peak 0..1
    StartWorker = 560,          // object: worker job record; i1: worker mode
    HoldLight = 561,            // i1: 1 hold on, 0 off
    PresetSaveFailed = 562,     // text: new 256-byte path of the preset not saved (any old file is unchanged);
                                // i1: 0 the file could not be written, 1 too many saves were waiting

    // ---- editor -> engine ----
    KnobPress = 565,               // i1: knob
    KnobDrag = 569,                // i1: knob; f1: new value (the host parameter carries the value itself)
    ZoneSwitch = 570,              // i1: zone whose section switch was pressed
    ShowLfo = 571,                 // i1: LFO 0..4
    ShowEnvelope = 572,            // i1: envelope 0..2
    LegatoLight = 576,             // no fields: toggles legato
    MonoLight = 577,               // no fields: toggles mono
    SetControl = 581,              // i1: other control; f1: value
    LfoSendDrag = 582,             // i1: send slot 0..2; i2: 1 starts, else ends the drag
    EnvelopeSendDrag = 583,        // i1: send slot 3..5; i2: 1 starts, else ends the drag
    RequestBlinkTables = 584,      // no fields
    DragEnterKnob = 585,           // i1: knob under the dragged send
    DragLeaveKnob = 586,           // i1: knob the dragged send left
    DragEnterControl = 587,        // i1: other control under the dragged send
    DragLeaveControl = 588,        // i1: other control the dragged send left
    ChooseDestination = 589,       // index: send slot 0..5; i1: destination 0..90
    BlinkDraggedLights = 590,      // no fields
    PressLfoLight = 591,           // index: light; resets the LFO light drag
    PressEnvelopeLight = 592,      // index: envelope; resets the envelope light drag
    DragLfoLight = 593,            // i1: source LFO
    DragEnvelopeLight = 594,       // i1: source envelope
    LfoLightDragTarget = 595,      // i1: LFO light under the pointer
    EnvelopeLightDragTarget = 596, // i1: envelope light under the pointer
    ExchangeLfos = 597,            // no fields: the LFO light drag ends
    ExchangeEnvelopes = 598,       // no fields: the envelope light drag ends
    RecordToFreeLfo = 599,         // no fields: the recorded knob movements become an LFO
    RecordToFreeLfoAlt = 600,      // no fields: as RecordToFreeLfo
    LightsAndLfoScreen = 601,      // no fields
    RequestTubeAnimation = 602,    // no fields
    RefreshFrameView = 603,        // no fields
    StepEditorPress = 604,         // i1: x, i2: y on the LFO screen
    StepEditorRightPress = 605,    // i1: x
    StepEditorDrag = 606,          // i1: x, i2: y
    StepEditorRelease = 607,       // no fields
    ModifierKeys = 608,            // i1: Alt, i2: Ctrl, i3: Shift (1 held)
    StepArrowLeft = 609,           // no fields (608 + arrow direction 1..4)
    StepArrowRight = 610,
    StepArrowUp = 611,
    StepArrowDown = 612,
    FrameViewLeftDown = 614, // i1: x, i2: y, i3: 1 with Shift, for every frame-view mouse code
    FrameViewRightDown = 615,
    FrameViewLeftUp = 616,
    FrameViewRightUp = 617,
    FrameViewMove = 618,
    FrameViewEnter = 621,
    FrameViewLeave = 622,
    SaveEffectPreset = 623,       // text: path; i1: kind 0..3
    LoadEffectPreset = 624,       // text: path; i1: kind (low byte)
    ImportedFrames = 625,         // i1: frame count; object: frame buffer of count + 1 frames
    ChoosePresetFolder = 628,     // i1: preset folder; asks for its preset names
    LoadPreset = 633,             // i1: preset index; text: preset path
    Randomize = 634,              // no fields
    RescanPresets = 635,          // no fields
    SavePreset = 636,             // text: preset path
    ChangePage = 641,             // i1: page 0..4
    FrameOperation = 642,         // index: frame-tool operation 0..11
    ImportSoundFile = 643,        // text: sound file path; index: import mode 0..2
    RandomMovie = 644,            // no fields used
    PreviousMovie = 645,          // no fields used
    NextMovie = 646,              // no fields used
    OpenMovie = 647,              // text: movie path
    CleanUpSends = 648,           // no fields used
    CleanUpAndReorderSends = 649, // no fields used
    SetOption = 650,              // i1: option slot; object: new Option_type copy
    Hold = 651,                   // i1: 1 holds the notes
    RefreshLetters = 652,         // no fields: letters and MIDI-learn states of the shown page
    ZoneClick = 653,              // no fields: press on an empty area
    MidiLearnEdit = 654,          // i1 1 when a range end was dragged, i2 parameter, f1 lower end,
                                  // f2 upper end, d1 channel, i3 controller
    RequestLevelMeters = 655,     // no fields
};
} // namespace cmd
