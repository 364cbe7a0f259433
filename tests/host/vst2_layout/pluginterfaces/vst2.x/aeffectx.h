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

// The same header declares a pin's properties without the 48 reserved bytes that end the struct
// plug-ins are built for; JUCE's plug-in side writes its short label with one byte more than the
// 8 declared, which a full-size struct absorbs and the short one does not (a stack overrun in the
// hosting code). The host side gets the full-size struct.
struct HostPinProperties
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char reserved[48];
};
#define VstPinProperties HostPinProperties
