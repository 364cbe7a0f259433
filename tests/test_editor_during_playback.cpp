// The editor object and the host's state calls on the message thread while blocks run on another
// thread under the callback lock, as the plug-in wrappers call them. The framework holds its
// editor lock around createEditor, so an editor that waited there for the callback lock would
// deadlock against a block that looked up the active editor; a watchdog ends such a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "gui/Zendra_Synth_GUI.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/HeldNotesPlayer.h"
#include "tests/support/Sandbox.h"
#include "tests/support/Watchdog.h"

namespace
{
using namespace std::chrono_literals;
using zendra_test::Watchdog;

constexpr int kBlock = 256;
constexpr int kAutomatedParameter = 107; // "Master Level", a knob whose change the engine echoes
// The engine's first record of the state it posts for a new editor.
constexpr int kStateOpeningCode = cmd::EffectPresetsFolder;
// Enough timer ticks for a new editor to have its state, waiting at the last one if need be.
constexpr int kTicksToStart = 5;

// One block as the wrappers call it: under the callback lock.
void locked_block(ZendraSynthAudioProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedLock lock(p.getCallbackLock());
    p.processBlock(buffer, midi);
}

ZendraSynthAudioProcessorEditor* open_editor(ZendraSynthAudioProcessor& p)
{
    return dynamic_cast<ZendraSynthAudioProcessorEditor*>(p.createEditorIfNeeded());
}

long count_code(const ZendraSynthAudioProcessorEditor& e, int code)
{
    return static_cast<long>(e.root()->executed_codes.count(code));
}

// Holds the callback lock on its own thread, as a long block would, until released.
class BusyBlock
{
public:
    explicit BusyBlock(const juce::CriticalSection& lock)
        : thread_(
              [this, &lock]
              {
                  const juce::ScopedLock held(lock);
                  holding_.store(true);
                  while (!release_.load())
                      std::this_thread::sleep_for(1ms);
                  std::this_thread::sleep_for(delay_.load());
              })
    {
        while (!holding_.load())
            std::this_thread::sleep_for(1ms);
    }
    ~BusyBlock() { release(); }
    // Lets go of the lock `after` from now; returns at once.
    void release_later(std::chrono::milliseconds after)
    {
        delay_.store(after);
        release_.store(true);
    }
    void release()
    {
        release_.store(true);
        if (thread_.joinable()) thread_.join();
    }

private:
    std::atomic<bool> holding_{false}, release_{false};
    std::atomic<std::chrono::milliseconds> delay_{0ms};
    std::thread thread_;
};

class EditorDuringPlayback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zendra_test::sandbox_home();
        p = std::make_unique<ZendraSynthAudioProcessor>();
        p->setPlayConfigDetails(0, 2, 44100.0, kBlock);
        p->prepareToPlay(44100.0, kBlock);
    }
    void TearDown() override { p.reset(); }

    juce::ScopedJuceInitialiser_GUI juce_runtime;
    std::unique_ptr<ZendraSynthAudioProcessor> p;
    Watchdog watchdog;
};

// Blocks render without pause with 8 held notes while the editor opens and closes 50 times and
// the state is saved and restored 50 times. Every editor gets the engine's state exactly once
// within its first ticks, and the sound goes on.
TEST_F(EditorDuringPlayback, OpenCloseAndStateCallsNeverStallEitherThread)
{
    zendra_test::HeldNotesPlayer audio(
        watchdog, kBlock,
        [this](juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { locked_block(*p, buffer, midi); },
        p->getParameters()[kAutomatedParameter]);

    const int messageLane = watchdog.add_lane("message");
    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE(round);
        ZendraSynthAudioProcessorEditor* editor = open_editor(*p);
        watchdog.beat(messageLane, "createEditorIfNeeded");
        ASSERT_NE(editor, nullptr);
        for (int tick = 0; tick < kTicksToStart && !editor->engine_state_sent(); ++tick)
            editor->timerCallback();
        watchdog.beat(messageLane, "editor timer ticks");
        ASSERT_TRUE(editor->engine_state_sent());
        editor->timerCallback();
        EXPECT_EQ(count_code(*editor, kStateOpeningCode), 1);
        delete editor;
        watchdog.beat(messageLane, "editor deleted");

        juce::MemoryBlock state;
        p->getStateInformation(state);
        watchdog.beat(messageLane, "getStateInformation");
        p->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        watchdog.beat(messageLane, "setStateInformation");
    }
    watchdog.retire(messageLane);
    const zendra_test::Output_Check& check = audio.stop();
    EXPECT_EQ(p->getActiveEditor(), nullptr);
    EXPECT_TRUE(check.finite);
    EXPECT_GT(check.energy, 1.0) << "the held notes sound through it all";
}

// A block holds the callback lock while the editor opens: the constructor returns at once, and
// the state reaches the editor exactly once from a later tick: after a few tries a tick waits
// for the block to end.
TEST_F(EditorDuringPlayback, ABusyBlockDefersTheStateToTheTimerOnce)
{
    const int lane = watchdog.add_lane("message");
    for (bool releasedBeforeWaiting : {true, false})
    {
        SCOPED_TRACE(releasedBeforeWaiting ? "freed between tries" : "a tick waits");
        auto block = std::make_unique<BusyBlock>(p->getCallbackLock());
        std::unique_ptr<ZendraSynthAudioProcessorEditor> editor(open_editor(*p));
        watchdog.beat(lane, "createEditorIfNeeded with the lock busy");
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(p->editor_is_open());
        EXPECT_FALSE(editor->engine_state_sent());
        EXPECT_EQ(count_code(*editor, kStateOpeningCode), 0);
        for (int tick = 0; tick < kTicksToStart - 1; ++tick)
            editor->timerCallback();
        watchdog.beat(lane, "ticks that only try");
        EXPECT_FALSE(editor->engine_state_sent());

        if (releasedBeforeWaiting)
            block->release();
        else
            block->release_later(100ms); // this tick must wait for it
        editor->timerCallback();
        watchdog.beat(lane, "the tick that may wait");
        EXPECT_TRUE(editor->engine_state_sent());
        EXPECT_EQ(count_code(*editor, kStateOpeningCode), 1);
        block.reset();
        for (int tick = 0; tick < 3; ++tick)
            editor->timerCallback();
        EXPECT_EQ(count_code(*editor, kStateOpeningCode), 1) << "sent once per editor";
        editor.reset();
        EXPECT_FALSE(p->editor_is_open());
    }
    watchdog.retire(lane);
}

// Closing while a block holds the lock leaves the engine's posts to the next block, which deletes
// them as no editor is open; nothing is pushed towards a closed editor.
TEST_F(EditorDuringPlayback, ClosingDuringABusyBlockLeavesThePostsToTheNextBlock)
{
    const int lane = watchdog.add_lane("message");
    std::unique_ptr<ZendraSynthAudioProcessorEditor> editor(open_editor(*p));
    ASSERT_TRUE(editor->engine_state_sent());
    editor->timerCallback();
    const uint64_t inRing = p->engine_to_editor_ring.size();
    p->engine->POST(true, cmd::KnobValue, 0, 0, 0, 0, 0.5f, 0, 0, 7, 0, 0, nullptr, new char[4](), new float[4]());
    {
        BusyBlock block(p->getCallbackLock());
        editor.reset();
        watchdog.beat(lane, "editor deleted with the lock busy");
    }
    auto marked = [this]
    {
        return std::count_if(p->engine->poster.posts->begin(), p->engine->poster.posts->end(),
                             [](const COMMAND_POST* r)
                             { return r->code == cmd::KnobValue && r->i1 == 7 && r->text != nullptr; });
    };
    EXPECT_EQ(marked(), 1) << "left with the engine";
    EXPECT_TRUE(p->outgoing->empty());

    // The block deletes it; what the block itself posts while it renders waits for the next one.
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    locked_block(*p, buffer, midi);
    EXPECT_EQ(marked(), 0);
    EXPECT_TRUE(p->outgoing->empty());
    EXPECT_EQ(p->engine_to_editor_ring.size(), inRing);
    watchdog.retire(lane);
}

// What a closing editor gathered reaches the next editor ahead of everything newer, also when
// that editor's state had to wait for a block to end.
TEST_F(EditorDuringPlayback, LeftoversOfAClosedEditorLeadTheNextOnesRecords)
{
    constexpr int kLeftover = 520;
    const int lane = watchdog.add_lane("message");
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    locked_block(*p, buffer, midi);

    std::unique_ptr<ZendraSynthAudioProcessorEditor> first(open_editor(*p));
    first->timerCallback();
    p->engine->POST(true, kLeftover, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    first.reset(); // gathers the record into the processor's outgoing vector
    ASSERT_EQ(p->outgoing->size(), 1u);

    std::unique_ptr<ZendraSynthAudioProcessorEditor> second;
    {
        BusyBlock block(p->getCallbackLock());
        second.reset(open_editor(*p));
        watchdog.beat(lane, "second editor opened with the lock busy");
        EXPECT_FALSE(second->engine_state_sent());
    }
    locked_block(*p, buffer, midi); // a block runs before the editor's state is sent
    for (int tick = 0; tick < 2; ++tick)
        second->timerCallback();
    ASSERT_TRUE(second->engine_state_sent());
    const Executed_Codes& executed = second->root()->executed_codes;
    ASSERT_FALSE(executed.empty());
    EXPECT_EQ(executed.in_order(0), kLeftover);
    EXPECT_EQ(executed.count(kLeftover), 1);
    EXPECT_EQ(count_code(*second, kStateOpeningCode), 1);
    watchdog.retire(lane);
}
} // namespace
