#pragma once

// An audio thread as a host runs it: blocks back to back, without pause, with 8 notes held from
// the first block on, until stopped, and (when given) one parameter automated between two values
// on every block, so each block also has the engine post an echo. The output is measured and every
// block beats a watchdog lane. Header-only, for the processor suites and the host suites alike.
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "tests/support/Robustness.h"
#include "tests/support/Watchdog.h"

namespace zendra_test
{
class HeldNotesPlayer
{
public:
    using Block = std::function<void(juce::AudioBuffer<float>&, juce::MidiBuffer&)>;

    HeldNotesPlayer(Watchdog& watchdog, int blockSize, Block block, juce::AudioProcessorParameter* automated = nullptr)
        : watchdog_(watchdog)
    {
        const int lane = watchdog.add_lane("audio");
        thread_ = std::thread(
            [this, lane, blockSize, block, automated]
            {
                juce::AudioBuffer<float> buffer(2, blockSize);
                juce::MidiBuffer midi;
                for (int k = 0; k < 8; ++k)
                    midi.addEvent(juce::MidiMessage::noteOn(1, 48 + 3 * k, static_cast<juce::uint8>(100)), k);
                while (!stop_.load())
                {
                    if (automated != nullptr) automated->setValue(blocks_.load() % 2 == 0 ? 0.6f : 0.7f);
                    buffer.clear();
                    block(buffer, midi);
                    midi.clear();
                    check_.add(buffer, blockSize);
                    blocks_.fetch_add(1);
                    watchdog_.beat(lane, "block");
                }
                watchdog_.retire(lane);
            });
    }
    ~HeldNotesPlayer() { stop(); }
    HeldNotesPlayer(const HeldNotesPlayer&) = delete;
    HeldNotesPlayer& operator=(const HeldNotesPlayer&) = delete;

    // Lets a few more blocks run, then ends the thread; returns what the output measured.
    const Output_Check& stop()
    {
        if (thread_.joinable())
        {
            const long atStop = blocks_.load();
            while (blocks_.load() < atStop + 4)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stop_.store(true);
            thread_.join();
        }
        return check_;
    }

private:
    Watchdog& watchdog_;
    std::atomic<bool> stop_{false};
    std::atomic<long> blocks_{0};
    Output_Check check_;
    std::thread thread_;
};
} // namespace zendra_test
