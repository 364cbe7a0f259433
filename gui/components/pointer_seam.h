#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

// Where the controls that poll the pointer from a timer (instead of receiving mouse events) read
// it: the desktop's mouse position in screen coordinates, unless a scripted source is installed.
namespace pointer_seam
{
using Source = std::function<juce::Point<float>()>;

inline Source& installed_source()
{
    static Source source;
    return source;
}

inline juce::Point<float> screen_position()
{
    const Source& source = installed_source();
    return source ? source() : juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
}

// Installs a source for its lifetime; the previous one comes back afterwards.
class Scripted
{
public:
    explicit Scripted(Source source) : previous(std::exchange(installed_source(), std::move(source))) {}
    ~Scripted() { installed_source() = std::move(previous); }
    Scripted(const Scripted&) = delete;
    Scripted& operator=(const Scripted&) = delete;

private:
    Source previous;
};
} // namespace pointer_seam
