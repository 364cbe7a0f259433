#pragma once

// Seen only by the host tests' copy of JUCE's VST2 hosting code, which includes this inside its
// own namespace. The system's VST2 interface header declares the speaker list of an arrangement
// as a flexible array, while that hosting code sizes its arrangement copies for a struct with
// room for eight speakers; with the flexible array every copy of a stereo layout overruns its
// heap block. The struct below has the same leading layout and the room the host code expects.
#include_next <pluginterfaces/vst2.x/aeffectx.h>

struct HostSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
#define VstSpeakerArrangement HostSpeakerArrangement
