/*
 * Hands a batch of command records to the engine, one after another in vector order. The walk
 * drops records that are null, already marked invalid or outside the engine's code range, and the
 * switch sends what remains to the handler for its code. The result of the switch flows back to
 * the walk, which clears the record's valid flag when a handler was called. The hold command's
 * handler also sits here and changes nothing but flags in the note state.
 */
#include "engine/commands/command_core.h"
#include "engine/notes/note_input.h"
#include "engine/command_codes.h"

// Neither the vector nor its records are freed or removed here, so both stay with the caller.
// After the walk a record that was skipped still looks as it did before, while a handled one has
// valid set to false, so walking the same batch twice does not run a command twice.
void Command_Core::COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(std::vector<COMMAND_POST*>* batch)
{
    // A null pointer and an empty batch are both ordinary cases that end the walk at once.
    if (batch == nullptr || batch->empty()) return;
    // Read once: handlers never add to the batch, and an int count is all the walk needs.
    const int count = static_cast<int>(batch->size());
    for (int i = 0; i < count; ++i)
    {
        COMMAND_POST* post = (*batch)[static_cast<size_t>(i)];
        // The null test has to come first, since the later tests read through the pointer. Both
        // ends of the code range are included. A record refused here keeps its valid flag as it
        // was.
        if (post == nullptr || !post->valid || post->code < kFirstEngineCode || post->code > kLastEngineCode) continue;
        // Handled records are marked; nothing reads the mark after the walk.
        if (COMMAND_Execute_One(post)) post->valid = false;
    }
}

// True means that a handler was called, not that it did anything: saving an effect preset with an
// unusable path returns early, yet the record counts as handled. False comes only from the default
// branch, and the record then stays valid. A new command needs a case here and a code within the
// range tested by the walk.
bool Command_Core::COMMAND_Execute_One(COMMAND_POST* post)
{
    switch (post->code)
    {
    case cmd::KnobPress:
        Command_565_Knob_Press(post);
        return true;
    case cmd::KnobDrag:
        Command_569_Knob_Drag(post);
        return true;
    case cmd::ZoneSwitch:
        Command_570_Zone_Switch(post);
        return true;
    case cmd::ShowLfo:
        Command_571_Show_LFO(post);
        return true;
    case cmd::ShowEnvelope:
        Command_572_Show_Envelope(post);
        return true;
    case cmd::LegatoLight:
        Command_576_Legato_Light(post);
        return true;
    case cmd::MonoLight:
        Command_577_Mono_Light(post);
        return true;
    case cmd::SetControl:
        Command_581_Set_Other_Control(post);
        return true;
    case cmd::LfoSendDrag:
        Command_582_LFO_Destination_Drag(post);
        return true;
    case cmd::EnvelopeSendDrag:
        Command_583_Envelope_Destination_Drag(post);
        return true;
    case cmd::RequestBlinkTables:
        Command_584_Blink_Tables(post);
        return true;
    case cmd::DragEnterKnob:
        Command_585_Enter_Knob(post);
        return true;
    case cmd::DragLeaveKnob:
        Command_586_Leave_Knob(post);
        return true;
    case cmd::DragEnterControl:
        Command_587_Enter_Other_Control(post);
        return true;
    case cmd::DragLeaveControl:
        Command_588_Leave_Other_Control(post);
        return true;
    case cmd::ChooseDestination:
        Command_589_Choose_Destination(post);
        return true;
    case cmd::BlinkDraggedLights:
        Command_590_Light_Drag_Blink(post);
        return true;
    // Where codes share a call, the handler receives the whole record and can tell them apart by
    // post->code.
    case cmd::PressLfoLight:
    case cmd::PressEnvelopeLight:
        Command_591_592_Reset_Light_Drag(post);
        return true;
    case cmd::DragLfoLight:
    case cmd::DragEnvelopeLight:
    case cmd::LfoLightDragTarget:
    case cmd::EnvelopeLightDragTarget:
        Command_593_596_Light_Drag(post);
        return true;
    case cmd::ExchangeLfos:
    case cmd::ExchangeEnvelopes:
        Command_597_598_Exchange_Lights(post);
        return true;
    case cmd::RecordToFreeLfo:
        Command_599_Record_LFO(post);
        return true;
    case cmd::LightsAndLfoScreen:
        Command_601_Lights_And_LFO_Screen(post);
        return true;
    case cmd::RequestTubeAnimation:
        Command_602_Tube_Animation(post);
        return true;
    case cmd::RefreshFrameView:
        Command_603_Frame_View(post);
        return true;
    case cmd::StepEditorPress:
    case cmd::StepEditorRightPress:
    case cmd::StepEditorDrag:
    case cmd::StepEditorRelease:
        Command_604_607_Step_Editor(post);
        return true;
    case cmd::ModifierKeys:
        Command_608_Modifier_Keys(post);
        return true;
    case cmd::StepArrowLeft:
    case cmd::StepArrowRight:
    case cmd::StepArrowUp:
    case cmd::StepArrowDown:
        Command_609_612_Step_Arrows(post);
        return true;
    // The seven mouse codes share one handler, which switches on the code again, so a code added
    // to this group needs its own case there too.
    case cmd::FrameViewLeftDown:
    case cmd::FrameViewRightDown:
    case cmd::FrameViewLeftUp:
    case cmd::FrameViewRightUp:
    case cmd::FrameViewMove:
    case cmd::FrameViewEnter:
    case cmd::FrameViewLeave:
        Command_614_622_Frame_View_Mouse(post);
        return true;
    case cmd::SaveEffectPreset:
        Command_623_Save_Effect_Preset(post);
        return true;
    case cmd::LoadEffectPreset:
        Command_624_Load_Effect_Preset(post);
        return true;
    case cmd::ImportedFrames:
        Command_625_Imported_Frames(post);
        return true;
    case cmd::ChoosePresetFolder:
        Command_628_Preset_Names(post);
        return true;
    case cmd::LoadPreset:
        Command_633_Load_Preset(post);
        return true;
    case cmd::Randomize:
        Command_634_Randomize(post);
        return true;
    case cmd::RescanPresets:
        Command_635_Rescan_Presets(post);
        return true;
    case cmd::SavePreset:
        Command_636_Save_Preset(post);
        return true;
    case cmd::ChangePage:
        Command_641_Page_Change(post);
        return true;
    case cmd::FrameOperation:
        Command_642_Frame_Operation(post);
        return true;
    case cmd::ImportSoundFile:
        Command_643_Import_Sound_File(post);
        return true;
    // These four codes reach a handler with an empty body, and their records are still marked as
    // handled.
    case cmd::RandomMovie:
    case cmd::PreviousMovie:
    case cmd::NextMovie:
    case cmd::OpenMovie:
        Command_644_647_Movies(post);
        return true;
    case cmd::CleanUpSends:
    case cmd::CleanUpAndReorderSends:
        Command_648_649_Clean_Up_Sends(post);
        return true;
    case cmd::SetOption:
        Command_650_Set_Option(post);
        return true;
    case cmd::Hold:
        Command_651_Hold(post);
        return true;
    case cmd::RefreshLetters:
        Command_652_MIDI_Menu_States(post);
        return true;
    case cmd::ZoneClick:
        Command_653_MIDI_Screen_Info(post);
        return true;
    case cmd::MidiLearnEdit:
        Command_654_MIDI_Learn_Edit(post);
        return true;
    case cmd::RequestLevelMeters:
        Command_655_Level_Meters(post);
        return true;
    default:
        // 566-568, 573-575, 578-580, 600, 613, 619, 620, 626, 627, 629-632, 637-640: no handler.
        return false;
    }
}

void Command_Core::Command_651_Hold(COMMAND_POST* post)
{
    // Exactly 1 turns the hold on; 0, 2 or a negative number turns it off. Every off command
    // raises the release request, even if the hold was already off, and an on command leaves an
    // earlier request standing.
    notes.hold_on = post->i1 == 1;
    // Releasing the hold lets the next block release every note it kept sounding.
    if (!notes.hold_on) notes.hold_release_request = true;
}
