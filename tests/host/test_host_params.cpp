// The 110 host parameters as a VST3 host sees them, through JUCE's own hosting classes.
#include "tests/host/Vst3Fixture.h"

#include <cmath>
#include <cstring>

namespace
{
class HostParameters : public Vst3Fixture
{
protected:
    static void process(juce::AudioPluginInstance& plugin, int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer(2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            plugin.processBlock(buffer, midi);
        }
    }

    // The VST3 parameter id the plug-in derives from a parameter's identifier.
    static juce::String vst3_id(const juce::String& identifier)
    {
        const auto hash = static_cast<juce::uint32>(identifier.hashCode()) & 0x7fffffffu;
        return juce::String(hash);
    }
};

// The identifiers hosts store automation by, in index order (index + "_k_" + name + "__").
const char* const kNames[110] = {
    "LFO Speeder",         "LFO A Rate",      "LFO A Shape",     "LFO A Send 1",    "LFO A Send 2",
    "LFO A Send 3",        "LFO A Reserved1", "LFO A Reserved2", "LFO B Rate",      "LFO B Shape",
    "LFO B Send 1",        "LFO B Send 2",    "LFO B Send 3",    "LFO B Reserved1", "LFO B Reserved2",
    "LFO C Rate",          "LFO C Shape",     "LFO C Send 1",    "LFO C Send 2",    "LFO C Send 3",
    "LFO C Reserved1",     "LFO C Reserved2", "LFO D Rate",      "LFO D Shape",     "LFO D Send 1",
    "LFO D Send 2",        "LFO D Send 3",    "LFO D Reserved1", "LFO D Reserved2", "LFO E Rate",
    "LFO E Shape",         "LFO E Send 1",    "LFO E Send 2",    "LFO E Send 3",    "LFO E Reserved1",
    "LFO E Reserved2",     "SSeq. Reserved",  "OSC 1 Level",     "OSC 1 Coarse",    "OSC 1 Fine",
    "OSC 1 Pan",           "OSC 1 Start",     "OSC 1 Frm FX",    "OSC 1 Frm FX P.", "OSC 1 Frm Draw",
    "OSC 1 Frm Draw Size", "OSC 1 Draw X",    "OSC 1 Draw Y",    "OSC 1 Draw On",   "OSC 2 Level",
    "OSC 2 Coarse",        "OSC 2 Fine",      "OSC 2 Pan",       "OSC 2 WaveForm",  "OSC 3 Level",
    "OSC 3 Coarse",        "OSC 3 Fine",      "OSC 3 Pan",       "OSC 3 WaveForm",  "OSC 2-3 Mix",
    "Env.A Attack",        "Env.A Hold",      "Env.A Decay",     "Env.A Sustain",   "Env.A Release",
    "Env.A Vel",           "Env.A Send 1",    "Env.A Send 2",    "Env.A Send 3",    "Env.B Attack",
    "Env.B Hold",          "Env.B Decay",     "Env.B Sustain",   "Env.B Release",   "Env.B Vel",
    "Env.B Send 1",        "Env.B Send 2",    "Env.B Send 3",    "Env.C Attack",    "Env.C Hold",
    "Env.C Decay",         "Env.C Sustain",   "Env.C Release",   "Env.C Vel",       "Env.C Send 1",
    "Env.C Send 2",        "Env.C Send 3",    "Sync Type",       "Sync Mix",        "CUTOFF",
    "Filt. Resonance",     "Filt. Type",      "Tube Level",      "Delay Level",     "Delay Type",
    "Delay Time",          "Delay Feedback",  "M.FX Level",      "M.FX Type",       "M.FX Pos",
    "M.FX Feedback",       "Reverb Level",    "Reverb Size",     "Reverb Color",    "Effects Dry/Wet",
    "Portamento",          "Pitch Bend",      "Master Level",    "Master Mono",     "Master Legato",
};

TEST_F(HostParameters, HundredAndTenParametersInIndexOrder)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr) << "cannot load " << ZENDRA_VST3_PATH;
    const auto& params = plugin->getParameters();
    // Ours come first; the VST3 wrapper appends its own (MIDI-controller emulation, bypass).
    ASSERT_GE(params.size(), 110);
    for (int i = 0; i < 110; ++i)
    {
        SCOPED_TRACE(i);
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*>(params[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getName(128), kNames[i]);
        EXPECT_EQ(p->getParameterID(), vst3_id(juce::String(i) + "_k_" + kNames[i] + "__"));
        EXPECT_TRUE(p->isAutomatable());
    }
}

TEST_F(HostParameters, RepresentativeEntriesShowTheirStepsAndTexts)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    const int continuous = juce::AudioProcessor::getDefaultNumParameterSteps();
    struct Case
    {
        int index;
        int steps; // 0: continuous
        const char* label;
        float value; // normalised
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "%", 0.5f, "1700.0000000"}, // first
        {1, 44, "", 1.0f, "32 BARS"},      // LFO rates
        {2, 18, "", 0.0f, "SAW"},          // LFO shapes
        {3, 0, "%", 1.0f, "100.0000000"},  // sends
        {6, 0, "%", 0.5f, "50.0000000"},   // reserved
        {37, 0, "dB", 1.0f, "0.0000000"},  // levels
        {38, 73, "", 0.0f, "-36"},         // coarse pitch, stepped
        {39, 101, "", 1.0f, "50"},         // fine pitch, stepped
        {50, 73, "", 1.0f, "36"},
        {56, 101, "", 0.25f, "-25"},
        {41, 0, "%", 0.25f, "25.0000000"},              // amounts
        {53, 5, "", 0.25f, "SINE"},                     // waveforms
        {60, 0, "ms", 0.5f, "8000.0000000"},            // envelope times
        {87, 9, "", 0.125f, "OSC1 FM OSC3"},            // sync types
        {89, 0, "Hz", 0.0f, "20.0000000"},              // cutoff
        {91, 3, "", 0.5f, "BPF"},                       // filter types
        {94, 8, "", 1.0f, "User Delay (See Options)"},  // delay types
        {98, 24, "", 1.0f, "CHORUS USER (in options)"}, // multi-effect types
        {106, 0, "", 0.75f, "18"},                      // pitch bend
        {108, 2, "", 1.0f, "ON"},                       // switches
        {109, 2, "", 0.0f, "OFF"},                      // last
    };
    const auto& params = plugin->getParameters();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        auto* p = params[c.index];
        EXPECT_EQ(p->getNumSteps(), c.steps == 0 ? continuous : c.steps);
        EXPECT_EQ(p->isDiscrete(), c.steps != 0);
        EXPECT_EQ(p->getLabel(), c.label);
        EXPECT_EQ(p->getText(c.value, 128), c.text);
    }
    // Defaults: the start values of the knobs and controls the parameters mirror.
    EXPECT_EQ(params[108]->getText(params[108]->getDefaultValue(), 128), "OFF");
    EXPECT_EQ(params[98]->getText(params[98]->getDefaultValue(), 128), "PHASER 1");
    EXPECT_EQ(params[89]->getText(params[89]->getDefaultValue(), 128), "20000.0000000");
    EXPECT_EQ(params[38]->getText(params[38]->getDefaultValue(), 128), "0");
}

// A host's "reset to default" on every parameter gives back the playable start sound: each
// parameter holds its knob's or control's value after initialisation, and a note sounds.
TEST_F(HostParameters, ResettingEveryParameterToItsDefaultPlaysTheStartSound)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(44100.0, 512);
    process(*plugin, 2);
    const auto& params = plugin->getParameters();
    for (int i = 0; i < 110; ++i)
        params[i]->setValueNotifyingHost(params[i]->getDefaultValue());
    process(*plugin, 2);

    struct Case
    {
        int index;
        float value; // normalised
    };
    const Case cases[] = {
        {0, 0.0f},          // LFO Speeder
        {1, 32.0f / 43.0f}, // LFO A Rate: rate step 32 of 44
        {3, 0.5f},          // LFO A Send 1
        {6, 0.5f},          // reserved: mirrors nothing, the middle
        {37, 0.5008f},      // OSC 1 Level
        {38, 0.5f},         // OSC 1 Coarse
        {39, 0.5f},         // OSC 1 Fine
        {42, 0.283333f},    // OSC 1 Frm FX
        {44, 0.1f},         // OSC 1 Frm Draw
        {46, 0.5f},         // OSC 1 Draw X: mirrors nothing
        {48, 0.0f},         // OSC 1 Draw On
        {49, 0.5008f},      // OSC 2 Level
        {54, 0.5008f},      // OSC 3 Level
        {63, 1.0f},         // Env.A Sustain
        {66, 1.0f},         // Env.A Send 1: envelope A drives the amplifier
        {72, 1.0f},         // Env.B Sustain
        {80, 1.0f},         // Env.C Decay
        {81, 1.0f},         // Env.C Sustain
        {89, 1.0f},         // CUTOFF
        {93, 0.6f},         // Delay Level
        {95, 0.2f},         // Delay Time
        {97, 1.0f},         // M.FX Level
        {99, 0.3f},         // M.FX Pos
        {107, 0.5f},        // Master Level
        {108, 0.0f},        // Master Mono
        {109, 0.0f},        // Master Legato
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_NEAR(params[c.index]->getDefaultValue(), c.value, 1e-5f);
    }
    // The engine took every value as it is: nothing is pushed back to another value.
    for (int i = 0; i < 110; ++i)
        EXPECT_NEAR(params[i]->getValue(), params[i]->getDefaultValue(), 1e-6f) << i;

    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    double sum = 0.0;
    int count = 0;
    for (int b = 0; b < 40; ++b)
    {
        juce::AudioBuffer<float> buffer(2, 512);
        buffer.clear();
        plugin->processBlock(buffer, midi);
        midi.clear();
        for (int i = 0; i < 512; ++i)
            sum += static_cast<double>(buffer.getSample(0, i)) * buffer.getSample(0, i);
        count += 512;
    }
    const double rms = std::sqrt(sum / count);
    EXPECT_GT(rms, 0.01) << "the start sound is audible";
    EXPECT_LT(rms, 2.0);
    plugin->releaseResources();
}

TEST_F(HostParameters, ParametersThatMirrorNothingKeepTheirDefaults)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    const auto& params = plugin->getParameters();
    // The engine pushes its values at load, but never those of the reserved and pen parameters.
    for (int i : {6, 7, 13, 14, 20, 21, 27, 28, 34, 35, 36, 44, 46, 47})
        EXPECT_FLOAT_EQ(params[i]->getValue(), params[i]->getDefaultValue()) << i;
}

TEST_F(HostParameters, HostChangeReachesTheEngineAndTheEnginePushesItBack)
{
    // The round trip: host -> engine (block synchronisation), engine -> state, state -> a new
    // instance's engine, which pushes its values to its host parameters.
    auto first = load();
    ASSERT_NE(first, nullptr);
    first->prepareToPlay(44100.0, 512);
    process(*first, 1);
    auto& level = *first->getParameters()[107]; // "Master Level", a knob
    auto& filter = *first->getParameters()[91]; // "Filt. Type", an other control
    auto& coarse = *first->getParameters()[38]; // "OSC 1 Coarse", stepped
    level.setValueNotifyingHost(0.3f);
    filter.setValueNotifyingHost(1.0f);
    coarse.setValueNotifyingHost(48.0f / 72.0f);
    process(*first, 2);
    // A host change is not handed back: the host keeps what it set.
    EXPECT_NEAR(level.getValue(), 0.3f, 1e-6f);
    EXPECT_FLOAT_EQ(filter.getValue(), 1.0f);

    juce::MemoryBlock state;
    first->getStateInformation(state);
    first->releaseResources();
    first.reset();
    // The host keeps the plug-in's chunk (a preset image of at least 187,281 bytes) inside its own
    // state; knob 75 ("Master Level") lies at byte 308 of the image.
    juce::MemoryBlock chunk;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize())))
        if (auto* component = xml->getChildByName("IComponent")) chunk.fromBase64Encoding(component->getAllSubText());
    ASSERT_GE(chunk.getSize(), 187281u + 8u + 10u);
    float stored_level = 0.0f;
    std::memcpy(&stored_level, static_cast<const char*>(chunk.getData()) + 8 + 75 * 4, 4);
    EXPECT_NEAR(stored_level, 0.3f, 1e-6f);

    auto second = load();
    ASSERT_NE(second, nullptr);
    second->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_NEAR(second->getParameters()[107]->getValue(), 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(second->getParameters()[91]->getValue(), 1.0f);
    EXPECT_EQ(second->getParameters()[38]->getText(second->getParameters()[38]->getValue(), 128), "12");
}
} // namespace
