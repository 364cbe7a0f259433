// The built VST3 module under a careless host, through JUCE's own hosting classes: any sample
// rate, changing and zero-length blocks, garbage in the buffers, parameter and MIDI fuzz, damaged
// state, many instances in turn and two rendering at once.
#include "tests/host/Vst3Fixture.h"
#include "tests/support/Robustness.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using zendra_test::Fuzz;
using zendra_test::Output_Check;

// The initial sound with random settings may get loud; past this a fault is at work.
constexpr float kPeakBound = 32.0f;

class HostRobustness : public Vst3Fixture
{
protected:
    // Null comes back when loading fails, so callers check before use. maxBlock is the promise
    // made to prepareToPlay: a test that renders longer blocks must raise it, and the default 8192
    // matches the buffers used with it.
    std::unique_ptr<juce::AudioPluginInstance> prepared(double rate, int maxBlock = 8192)
    {
        auto plugin = load();
        if (plugin == nullptr) return nullptr;
        plugin->setPlayConfigDetails(0, 2, rate, maxBlock);
        plugin->prepareToPlay(rate, maxBlock);
        return plugin;
    }

    // One block of n samples (n may be 0) with the given MIDI; returns what came out.
    static void block(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int n,
                      juce::MidiBuffer& midi, Output_Check& check)
    {
        // The view borrows the buffer's channel pointers without copying, so the plug-in renders
        // straight into the caller's buffer and the caller can read the first n samples
        // afterwards.
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, n);
        plugin.processBlock(view, midi);
        // Emptied so that a caller reusing one MidiBuffer over many blocks sends its notes once,
        // not again with every block.
        midi.clear();
        check.add(view, n);
    }

    // Four note-ons at sample 0 and no note-offs, so the notes stay held for as long as the test
    // renders.
    static juce::MidiBuffer chord(int velocity = 100)
    {
        juce::MidiBuffer midi;
        for (int note : {48, 55, 60, 64})
            midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(velocity)), 0);
        return midi;
    }

    // Needs an instance prepared for at least 320 samples. Each block appends 320 left samples,
    // then 320 right ones, so 6 blocks give 3840 floats.
    static std::vector<float> render_phrase(juce::AudioPluginInstance& plugin, int blocks, int firstNote)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer(2, 320);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            // A note starts every sixth block and ends four blocks later. With firstNote 48, block
            // 0 starts 48 at sample 0 and block 4 ends it at sample 3; block 6 starts 54 at sample
            // 1 and block 10 ends it. Subtracting 4 in the note-off recovers the block that
            // started the note.
            if (b % 6 == 0) midi.addEvent(juce::MidiMessage::noteOn(1, firstNote + b % 12, (juce::uint8)100), b % 5);
            if (b % 6 == 4) midi.addEvent(juce::MidiMessage::noteOff(1, firstNote + (b - 4) % 12), 3);
            buffer.clear();
            plugin.processBlock(buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.insert(out.end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + 320);
        }
        return out;
    }
};

TEST_F(HostRobustness, AnySampleRateAndBlockSizeStaysFiniteAndBounded)
{
    for (double rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 1234.5678, 1234567.8})
    {
        SCOPED_TRACE(rate);
        auto plugin = prepared(rate);
        ASSERT_NE(plugin, nullptr) << "cannot load " << ZENDRA_VST3_PATH;
        // The seed is the rate cut to an integer, 1234 for 1234.5678, so the traced rate also
        // tells the seed.
        Fuzz fuzz(static_cast<uint32_t>(rate));
        juce::AudioBuffer<float> buffer(2, 8192);
        Output_Check check;
        juce::MidiBuffer midi = chord();
        // A tenth of a second, but never fewer than 4410 samples: at 1234.5678 Hz a plain tenth
        // would be only 123 samples.
        const int64_t total = static_cast<int64_t>(0.1 * std::max(rate, 44100.0));
        for (int64_t done = 0; done < total;)
        {
            // The last block is cut to what remains. A zero-length block leaves done unchanged, so
            // the loop simply draws another size.
            const int n = static_cast<int>(std::min<int64_t>(fuzz.block_size(), total - done));
            zendra_test::fill_hostile(buffer, n, fuzz);
            block(*plugin, buffer, n, midi, check);
            done += n;
        }
        EXPECT_TRUE(check.finite);
        EXPECT_LT(check.peak, kPeakBound);
        // Silence would pass the two checks above, so the energy proves that something was
        // rendered.
        EXPECT_GT(check.energy, 1e-3) << "the chord must sound";
        plugin->releaseResources();
    }
}

TEST_F(HostRobustness, OutputIgnoresWhatTheBufferHeld)
{
    // Both renders load their own instance and get the same notes and block sizes; only the buffer
    // contents before each block differ. A failed load gives an empty vector, which the assertion
    // after the two calls reports.
    auto render = [this](bool hostile)
    {
        auto plugin = prepared(44100.0);
        std::vector<float> out;
        if (plugin == nullptr) return out;
        // Two generators, because the clean render draws no garbage: with a shared one the block
        // sizes of the two renders would drift apart.
        Fuzz sizes(5), garbage(6);
        juce::AudioBuffer<float> buffer(2, 8192);
        for (int b = 0; b < 30; ++b)
        {
            const int n = sizes.block_size();
            juce::MidiBuffer midi;
            // Block 0 runs before any note, so the comparison also covers output without notes.
            if (b == 1) midi = chord();
            if (hostile)
                zendra_test::fill_hostile(buffer, n, garbage);
            else
                buffer.clear();
            Output_Check ignored;
            block(*plugin, buffer, n, midi, ignored);
            for (int ch = 0; ch < 2; ++ch)
                out.insert(out.end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + n);
        }
        return out;
    };
    const std::vector<float> clean = render(false);
    const std::vector<float> dirty = render(true);
    ASSERT_FALSE(clean.empty()) << "cannot load " << ZENDRA_VST3_PATH;
    ASSERT_EQ(clean.size(), dirty.size());
    // Exact equality is intended: adding to the old contents instead of overwriting them would
    // show up here.
    for (size_t i = 0; i < clean.size(); ++i)
        ASSERT_EQ(clean[i], dirty[i]) << "sample " << i;
}

TEST_F(HostRobustness, ParameterAndMidiFuzzWhileNotesPlay)
{
    auto plugin = prepared(48000.0, 1024);
    ASSERT_NE(plugin, nullptr);
    Fuzz fuzz(4242);
    SCOPED_TRACE(fuzz.label());
    auto& params = plugin->getParameters();
    juce::AudioBuffer<float> buffer(2, 1024);
    Output_Check check;
    for (int b = 0; b < 200; ++b)
    {
        // Capped at 1024, the size of both the buffer and the prepared maximum.
        const int n = std::min(fuzz.block_size(), 1024);
        juce::MidiBuffer midi;
        // A fresh chord at blocks 0, 40, 80, 120 and 160. Velocity starts at 1 because a note-on
        // with velocity 0 means note-off in MIDI.
        if (b % 40 == 0) midi = chord(fuzz.integer(1, 127));
        // An empty block has no sample position at which to place an event.
        if (n > 0) zendra_test::add_random_midi(midi, n, fuzz, fuzz.integer(0, 4));
        // The wrapper appends its own parameters after the plug-in's 110; those are fuzzed too.
        for (int k = fuzz.integer(0, 6); k > 0; --k)
            params[fuzz.integer(0, params.size() - 1)]->setValue(fuzz.host_value());
        block(*plugin, buffer, n, midi, check);
        // Checked inside the loop so that the failure names the block where it first appeared.
        ASSERT_TRUE(check.finite) << "block " << b;
    }
    EXPECT_LT(check.peak, kPeakBound);
    EXPECT_GT(check.energy, 1e-3);
}

// The host's state blob wraps the plug-in's own image (the "IComponent" entry of the hosting
// classes' XML); both the blob itself and the image inside it are damaged, so the plug-in's
// restore sees every kind of broken image.
TEST_F(HostRobustness, DamagedStateLeavesAWorkingInstance)
{
    auto plugin = prepared(44100.0, 512);
    ASSERT_NE(plugin, nullptr);
    juce::MemoryBlock goodBlock;
    plugin->getStateInformation(goodBlock);
    auto as_bytes = [](const juce::MemoryBlock& m)
    {
        const auto* b = static_cast<const uint8_t*>(m.getData());
        return std::vector<uint8_t>(b, b + m.getSize());
    };
    const std::vector<uint8_t> good = as_bytes(goodBlock);
    std::unique_ptr<juce::XmlElement> wrapper =
        juce::AudioProcessor::getXmlFromBinary(goodBlock.getData(), static_cast<int>(goodBlock.getSize()));
    ASSERT_NE(wrapper, nullptr);
    juce::XmlElement* component = wrapper->getChildByName("IComponent");
    ASSERT_NE(component, nullptr);
    juce::MemoryBlock image;
    ASSERT_TRUE(image.fromBase64Encoding(component->getAllSubText()));

    Fuzz fuzz(99);
    // Damage to the whole blob comes first; the loop below adds blobs whose wrapper is intact and
    // whose inner image is damaged.
    std::vector<zendra_test::Damaged_Image> states = zendra_test::damaged_images(good, fuzz);
    for (zendra_test::Damaged_Image& damaged : zendra_test::damaged_images(as_bytes(image), fuzz))
    {
        juce::MemoryBlock bytes(damaged.bytes.data(), damaged.bytes.size());
        // addTextElement appends, so without this the text of earlier images would stay in front
        // of the new one.
        component->deleteAllTextElements();
        component->addTextElement(bytes.toBase64Encoding());
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary(*wrapper, blob);
        states.push_back({"image " + damaged.kind, as_bytes(blob)});
    }
    // One instance takes all the states in turn without being reloaded, so it must also survive
    // whatever an earlier one left behind.
    for (const zendra_test::Damaged_Image& state : states)
    {
        SCOPED_TRACE(state.kind);
        plugin->setStateInformation(state.bytes.data(), static_cast<int>(state.bytes.size()));
        for (float s : render_phrase(*plugin, 6, 57))
            ASSERT_TRUE(std::isfinite(s) && std::fabs(s) < kPeakBound);
    }
    plugin->setStateInformation(good.data(), static_cast<int>(good.size()));
    // Runs the message loop for 20 ms so that work posted to the message thread by the restore can
    // finish before rendering.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // Twelve blocks play two notes, 57 from block 0 and 63 from block 6.
    const std::vector<float> after = render_phrase(*plugin, 12, 57);
    double e = 0.0;
    for (float s : after)
    {
        ASSERT_TRUE(std::isfinite(s));
        e += static_cast<double>(s) * s;
    }
    EXPECT_GT(e, 1e-3) << "the restored instance must sound";
}

TEST_F(HostRobustness, InstancesInTurnAndTwoAtOnceOnTheirOwnThreads)
{
    std::vector<float> reference;
    for (int k = 0; k < 4; ++k)
    {
        auto plugin = prepared(44100.0, 512);
        ASSERT_NE(plugin, nullptr);
        const std::vector<float> out = render_phrase(*plugin, 20, 48);
        plugin->releaseResources();
        // Destroyed before the next one loads, so the instances never overlap here; anything one
        // leaves behind in the process would make a later render differ from the reference.
        plugin.reset();
        if (reference.empty()) reference = out;
        ASSERT_EQ(out, reference) << "instance " << k << " renders as the first did";
    }

    // Both are loaded and prepared on the test's thread; only rendering happens on the threads
    // below.
    auto a = prepared(44100.0, 512);
    auto b = prepared(44100.0, 512);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Each thread writes only its own vector and the test reads them after the joins, so no lock
    // is needed.
    std::vector<float> outA, silentB;
    std::thread ta([&] { outA = render_phrase(*a, 40, 48); });
    std::thread tb(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 320);
            for (int k = 0; k < 40; ++k)
            {
                juce::MidiBuffer midi;
                buffer.clear();
                b->processBlock(buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    silentB.insert(silentB.end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + 320);
            }
        });
    // Both joins come before any assertion: a fatal one returns from the test, and destroying a
    // joinable std::thread ends the process.
    ta.join();
    tb.join();
    double e = 0.0;
    for (float s : outA)
    {
        ASSERT_TRUE(std::isfinite(s));
        e += static_cast<double>(s) * s;
    }
    EXPECT_GT(e, 1e-3);
    // Compared with exact zero, so even the faintest leak from the playing instance fails.
    for (float s : silentB)
        ASSERT_EQ(s, 0.0f) << "an instance without notes hears nothing of its neighbour";
}
} // namespace
