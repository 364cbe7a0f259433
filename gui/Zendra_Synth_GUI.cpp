#include "gui/Zendra_Synth_GUI.h"

Zendra_Synth_GUI::Zendra_Synth_GUI(std::vector<VARN_HOST_PARAM*>* params) : host_params(params)
{
    setSize(850, 558);
}

void Zendra_Synth_GUI::COMMAND_execute_GUI_POST(std::vector<COMMAND_POST*>* batch)
{
    if (batch == nullptr || batch->empty()) return;
    for (COMMAND_POST* post : *batch)
    {
        if (post != nullptr && post->valid) executed_codes.add(post->code);
    }
}

void Zendra_Synth_GUI::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff1b1d22));
    g.setColour(juce::Colours::lightgrey);
    g.setFont(18.0f);
    g.drawText("QELV ZendraSynth Arvend", getLocalBounds(), juce::Justification::centred);
}
