#include "gui/Zendra_Synth_GUI.h"

#include "engine/Gyrex_FX_ZS2.h"

namespace
{
template <std::size_t N> void delete_blink_table(Gyrex_FX_ZS2::Blink_Table<N>* table)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        delete[] table->trace[i];
        delete[] table->letters[i];
    }
    delete table;
}

// The records of these codes hand their object to the editor, which owns it from then on.
void take_object(COMMAND_POST* post)
{
    switch (post->code)
    {
    case 530:
        delete_blink_table(static_cast<Gyrex_FX_ZS2::Blink_Table<kKnobCount>*>(post->object));
        break;
    case 532:
        delete_blink_table(static_cast<Gyrex_FX_ZS2::Blink_Table<kControlCount>*>(post->object));
        break;
    case 534:
        delete static_cast<Gyrex_FX_ZS2::Light_Blink_Table*>(post->object);
        break;
    case 556:
        if (auto* list = static_cast<std::vector<Option_type*>*>(post->object))
        {
            for (Option_type* option : *list)
                delete option;
            delete list;
        }
        break;
    default:
        return;
    }
    post->object = nullptr;
}
} // namespace

Zendra_Synth_GUI::Zendra_Synth_GUI(std::vector<VARN_HOST_PARAM*>* params) : host_params(params)
{
    setSize(850, 558);
}

void Zendra_Synth_GUI::COMMAND_execute_GUI_POST(std::vector<COMMAND_POST*>* batch)
{
    if (batch == nullptr || batch->empty())
        return;
    for (COMMAND_POST* post : *batch)
    {
        if (post == nullptr || !post->valid || post->code < kFirstEditorCode || post->code > kLastEditorCode)
            continue;
        executed_codes.push_back(post->code);
        take_object(post);
    }
}

void Zendra_Synth_GUI::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff1b1d22));
    g.setColour(juce::Colours::lightgrey);
    g.setFont(18.0f);
    g.drawText("QELV ZendraSynth Arvend", getLocalBounds(), juce::Justification::centred);
}
