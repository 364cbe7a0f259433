/*
 * Sets the starting state of the host parameters' controller bindings and carries out the editor's
 * records on the engine side. A batch is walked front to back, so a later record sees the state
 * left by the earlier ones. The walk filters out records it must not run and hands the rest to one
 * switch, which picks the handler by code and reports whether there was one. That answer decides
 * whether the record loses its valid mark. The pointers stay in the batch and no record is deleted
 * here.
 */
#include "engine/Gyrex_FX_ZS2.h"

// Every host parameter starts unbound: -1 stands for no controller, because 0 is itself a MIDI
// controller number. The range 0 to 1 spans a parameter's whole travel, so a binding made later
// covers all of it until a narrower range is set.
Gyrex_FX_ZS2::Command_State_Init::Command_State_Init(Gyrex_FX_ZS2& engine)
{
    for (int p = 0; p < kHostParamCount; ++p)
    {
        engine.param_controller[p] = -1;
        engine.param_channel[p] = 0;
        engine.param_range_low[p] = 0.0f;
        engine.param_range_high[p] = 1.0f;
    }
}

void Gyrex_FX_ZS2::COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(std::vector<COMMAND_POST*>* batch)
{
    // A null batch and an empty one both mean there is nothing to do, so the caller need not test
    // for either.
    if (batch == nullptr || batch->empty()) return;
    // Read once: handlers never add to the batch, and an int count is all the walk needs.
    const int count = static_cast<int>(batch->size());
    for (int i = 0; i < count; ++i)
    {
        COMMAND_POST* post = (*batch)[static_cast<size_t>(i)];
        // The null test has to come first, since the others read the record. A record skipped here
        // keeps its mark as it was, and the walk goes on with the next one.
        if (post == nullptr || !post->valid || post->code < kFirstEngineCode || post->code > kLastEngineCode) continue;
        // Handled records are marked; nothing reads the mark after the walk.
        if (COMMAND_Execute_One(post)) post->valid = false;
    }
}

// A new command needs a case here and a code inside kFirstEngineCode to kLastEngineCode; outside
// that range the walk drops the record before this switch sees it. True means only that a handler
// was called, not that the command had an effect.
bool Gyrex_FX_ZS2::COMMAND_Execute_One(COMMAND_POST* post)
{
    switch (post->code)
    {
    case 565:
        Command_565_Knob_Press(post);
        return true;
    case 569:
        Command_569_Knob_Drag(post);
        return true;
    case 570:
        Command_570_Zone_Switch(post);
        return true;
    case 571:
        Command_571_Show_LFO(post);
        return true;
    case 572:
        Command_572_Show_Envelope(post);
        return true;
    case 576:
        Command_576_Legato_Light(post);
        return true;
    case 577:
        Command_577_Mono_Light(post);
        return true;
    case 581:
        Command_581_Set_Other_Control(post);
        return true;
    case 582:
        Command_582_LFO_Destination_Drag(post);
        return true;
    case 583:
        Command_583_Envelope_Destination_Drag(post);
        return true;
    case 584:
        Command_584_Blink_Tables(post);
        return true;
    case 585:
        Command_585_Enter_Knob(post);
        return true;
    case 586:
        Command_586_Leave_Knob(post);
        return true;
    case 587:
        Command_587_Enter_Other_Control(post);
        return true;
    case 588:
        Command_588_Leave_Other_Control(post);
        return true;
    case 589:
        Command_589_Choose_Destination(post);
        return true;
    case 590:
        Command_590_Light_Drag_Blink(post);
        return true;
    // Codes that share a handler arrive with the whole record, so the handler can still tell 591
    // from 592 by post->code.
    case 591:
    case 592:
        Command_591_592_Reset_Light_Drag(post);
        return true;
    case 593:
    case 594:
    case 595:
    case 596:
        Command_593_596_Light_Drag(post);
        return true;
    case 597:
    case 598:
        Command_597_598_Exchange_Lights(post);
        return true;
    case 599:
        Command_599_Record_LFO(post);
        return true;
    case 601:
        Command_601_Lights_And_LFO_Screen(post);
        return true;
    case 602:
        Command_602_Tube_Animation(post);
        return true;
    case 603:
        Command_603_Frame_View(post);
        return true;
    case 604:
    case 605:
    case 606:
    case 607:
        Command_604_607_Step_Editor(post);
        return true;
    case 608:
        Command_608_Modifier_Keys(post);
        return true;
    case 609:
    case 610:
    case 611:
    case 612:
        Command_609_612_Step_Arrows(post);
        return true;
    case 614:
    // This group has a gap: 619 and 620 fall through to the default, so the cases cannot be
    // replaced by a plain test for 614 to 622.
    case 615:
    case 616:
    case 617:
    case 618:
    case 621:
    case 622:
        Command_614_622_Frame_View_Mouse(post);
        return true;
    case 623:
        Command_623_Save_Effect_Preset(post);
        return true;
    case 624:
        Command_624_Load_Effect_Preset(post);
        return true;
    case 625:
        Command_625_Imported_Frames(post);
        return true;
    case 628:
        Command_628_Preset_Names(post);
        return true;
    case 633:
        Command_633_Load_Preset(post);
        return true;
    case 634:
        Command_634_Randomize(post);
        return true;
    case 635:
        Command_635_Rescan_Presets(post);
        return true;
    case 636:
        Command_636_Save_Preset(post);
        return true;
    case 641:
        Command_641_Page_Change(post);
        return true;
    case 642:
        Command_642_Frame_Operation(post);
        return true;
    case 643:
        Command_643_Import_Sound_File(post);
        return true;
    case 644:
    case 645:
    case 646:
    case 647:
        Command_644_647_Movies(post);
        return true;
    case 648:
    case 649:
        Command_648_649_Clean_Up_Sends(post);
        return true;
    case 650:
        Command_650_Set_Option(post);
        return true;
    case 651:
        Command_651_Hold(post);
        return true;
    case 652:
        Command_652_MIDI_Menu_States(post);
        return true;
    case 653:
        Command_653_MIDI_Screen_Info(post);
        return true;
    case 654:
        Command_654_MIDI_Learn_Edit(post);
        return true;
    case 655:
        Command_655_Level_Meters(post);
        return true;
    // A code can pass the range test of the walk and still end here; its record then keeps its
    // valid mark.
    default:
        // 566-568, 573-575, 578-580, 600, 613, 619, 620, 626, 627, 629-632, 637-640: no handler.
        return false;
    }
}

void Gyrex_FX_ZS2::Command_651_Hold(COMMAND_POST* post)
{
    // Only the value 1 turns the hold on; 0 or any other number counts as a release. No note is
    // touched here, the release is only requested through a flag.
    hold_on = post->i1 == 1;
    // Releasing the hold lets the next block release every note it kept sounding.
    if (!hold_on) hold_release_request = true;
}
