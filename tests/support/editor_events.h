#pragma once

// Mouse events as the framework builds them, and a log of what a host sees of a parameter.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace zendra_test
{
// A mouse event at `at` in `c`'s coordinates from the desktop's main mouse source.
inline juce::MouseEvent mouse(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, now, at, now, clicks, false);
}

// One thing a host or the engine saw: a gesture's begin or end, a value, or a knob's press or
// drag record (with its value). Values compare to within 1e-6.
struct Host_Event
{
    enum Kind
    {
        Begin,
        End,
        Value,
        Press,
        Drag
    } kind;
    float value = 0.0f;

    bool operator==(const Host_Event& o) const { return kind == o.kind && std::abs(value - o.value) <= 1e-6f; }
    friend std::ostream& operator<<(std::ostream& s, const Host_Event& e)
    {
        static const char* const names[] = {"begin", "end", "value", "press", "drag"};
        s << names[e.kind];
        if (e.kind != Begin && e.kind != End) s << " " << e.value;
        return s;
    }
};

// Listens to one parameter and logs its gestures and values in order.
struct Gesture_Log : juce::AudioProcessorParameter::Listener
{
    std::vector<Host_Event> events;
    void parameterValueChanged(int, float v) override { events.push_back({Host_Event::Value, v}); }
    void parameterGestureChanged(int, bool starting) override
    {
        events.push_back({starting ? Host_Event::Begin : Host_Event::End});
    }
};
} // namespace zendra_test
