// The built modules' editors in real windows (an X display is needed; the test command provides
// one) while another thread renders without pause: the host opens and closes the editor and saves
// and restores the state on its message thread, dispatching its messages between the steps as a
// host's event loop would. A watchdog ends the run when either thread stalls.
#include "tests/host/Vst3Fixture.h"
#include "tests/support/HeldNotesPlayer.h"
#include "tests/support/WindowAllocations.h"

#include <cstdlib>


namespace
{
using zendra_test::Watchdog;

constexpr int kBlock = 256;
constexpr int kAutomatedParameter = 107; // "Master Level", a knob whose change the engine echoes
constexpr int kRounds = 50;

struct Module
{
    const char* name;
    const char* path;
};
void PrintTo(const Module& module, std::ostream* out)
{
    *out << module.name;
}

class HostEditor : public Vst3AppFixture, public ::testing::WithParamInterface<Module>
{
protected:
    juce::AudioPluginFormat& module_format()
    {
#if JUCE_PLUGINHOST_VST
        if (juce::String(GetParam().name) == "VST") return vst_format;
#endif
        return format;
    }

    // Runs the message loop for `ms`, so the host's and the plug-in's timers and window events
    // are served.
    static void dispatch(int ms)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
    }
};

TEST_P(HostEditor, OpenEditorAndStateCallsWhileProcessing)
{
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";
    auto plugin = load_module(module_format(), GetParam().path);
    ASSERT_NE(plugin, nullptr) << "cannot load " << GetParam().path;
    plugin->setPlayConfigDetails(0, 2, 44100.0, kBlock);
    plugin->prepareToPlay(44100.0, kBlock);

    Watchdog watchdog;
    zendra_test::HeldNotesPlayer audio(
        watchdog, kBlock,
        [&plugin](juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { plugin->processBlock(buffer, midi); },
        plugin->getParameters()[kAutomatedParameter]);

    const int messageLane = watchdog.add_lane("message");
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE(round);
        auto unchecked = std::make_unique<zendra_test::WindowAllocationsUnchecked>();
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        watchdog.beat(messageLane, "createEditorIfNeeded");
        ASSERT_NE(editor, nullptr);
        editor->addToDesktop(0);
        editor->setVisible(true); // attaches the plug-in's view, which builds its editor
        watchdog.beat(messageLane, "editor shown");
        dispatch(20);
        watchdog.beat(messageLane, "messages with the editor open");
        EXPECT_EQ(editor->getWidth(), 850) << "the plug-in's view gave the window its size";
        EXPECT_EQ(editor->getHeight(), 558);
        editor.reset();
        watchdog.beat(messageLane, "editor deleted");
        dispatch(5);
        unchecked.reset();

        juce::MemoryBlock state;
        plugin->getStateInformation(state);
        watchdog.beat(messageLane, "getStateInformation");
        EXPECT_GT(state.getSize(), 10u);
        plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        watchdog.beat(messageLane, "setStateInformation");
        dispatch(5);
    }
    watchdog.retire(messageLane);
    const zendra_test::Output_Check& check = audio.stop();
    EXPECT_TRUE(check.finite);
    EXPECT_GT(check.energy, 1.0) << "the held notes sound";
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Modules, HostEditor,
                         ::testing::Values(Module{"VST3", ZENDRA_VST3_PATH}
#if JUCE_PLUGINHOST_VST
                                           ,
                                           Module{"VST", ZENDRA_VST_PATH}
#endif
                                           ),
                         [](const ::testing::TestParamInfo<Module>& info) { return std::string(info.param.name); });
} // namespace
