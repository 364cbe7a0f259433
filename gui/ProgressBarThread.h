#pragma once

#include <juce_core/juce_core.h>

// The background worker that imports sound files into frames, stabilises frame phases and
// extracts preset archives. The window owns a running one and stops it before it goes.
class ProgressBarThread : public juce::Thread
{
public:
    ProgressBarThread() : juce::Thread("ZendraSynth worker") {}
    ~ProgressBarThread() override { stopThread(4000); }

    void run() override {}
};
