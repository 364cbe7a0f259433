// Files dropped on the real editor: which drags the window takes, a dropped sound file that ends
// as OSC 1's frames and is heard playing them, and a dropped data archive that lands in the data
// folder through the background worker.
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "gui/ProgressBarThread.h"
#include "gui/Zendra_Synth_GUI.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Sandbox.h"

namespace
{
using namespace zendra_test;
constexpr double kPi = 3.14159265358979323846;

class EditorFileDrop : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui_init;
    ProcessorHarness h;
    Gyrex_FX_ZS2& e = h.engine();
    std::unique_ptr<ZendraSynthAudioProcessorEditor> editor;

    void SetUp() override
    {
        sandbox_home();
        editor.reset(dynamic_cast<ZendraSynthAudioProcessorEditor*>(h.processor().createEditorIfNeeded()));
        ASSERT_NE(editor, nullptr);
        for (int tick = 0; tick < 50 && !editor->engine_state_sent(); ++tick)
            editor->timerCallback();
        ASSERT_TRUE(editor->engine_state_sent());
        // The worker's progress window is not put on the test's desktop.
        editor->root()->show_worker_window = false;
    }
    void TearDown() override { editor.reset(); }

    // Editor passes and blocks until `done` holds (or 20 s pass).
    template <typename Done> bool exchange_until(Done done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end)
        {
            // The window's own timer (which collects the worker) and the editor's pump.
            editor->root()->timerCallback();
            editor->timerCallback();
            h.run(128);
            editor->timerCallback();
            if (done()) return true;
        }
        return false;
    }
};

// Magnitude of frequency `hz` in the signal (one DFT bin).
double magnitude_at(const std::vector<float>& x, double hz, double rate)
{
    std::complex<double> sum;
    for (size_t i = 0; i < x.size(); ++i)
        sum += static_cast<double>(x[i]) * std::polar(1.0, -2.0 * kPi * hz * static_cast<double>(i) / rate);
    return std::abs(sum) / static_cast<double>(x.size());
}

TEST_F(EditorFileDrop, TakesOneArchiveOrOneSoundFile)
{
    const juce::File folder = juce::File(sandbox_home()).getChildFile("drops");
    folder.getChildFile("folder.wav").createDirectory();
    struct Case
    {
        juce::StringArray files;
        bool taken;
    };
    const std::vector<Case> cases = {
        {{"/any/where/ZendraSynth Arvend Data.zip"}, true},
        {{"/any/where/zendrasynth arvend data.ZIP"}, true},
        {{"/any/where/Other Data.zip"}, false},
        {{"/s/Kick.wav"}, true},
        {{"/s/Pad.AIFF"}, true},
        {{"/s/Pad.aif"}, true},
        {{"/s/Pad.flac"}, false},
        {{"/s/Pad.mp3"}, false},
        {{"/s/a.wav", "/s/b.wav"}, false},
        {{}, false},
        {{folder.getChildFile("folder.wav").getFullPathName()}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.files.joinIntoString(" + "));
        EXPECT_EQ(editor->isInterestedInFileDrag(c.files), c.taken);
    }

    // A sound file becomes one import request in the "looped sampler" mode; a long path is cut on
    // a character boundary to 255 bytes.
    juce::String long_path = "/s/" + juce::String::repeatedString("x", 251) + juce::String::fromUTF8("\xc3\xa9") +
                             juce::String::repeatedString("y", 40) + ".WAV";
    editor->filesDropped({long_path}, 3, 4);
    editor->filesDropped({"/s/a.wav", "/s/b.wav"}, 3, 4);
    editor->filesDropped({"/s/Pad.flac"}, 3, 4);
    std::vector<COMMAND_POST*> posted;
    editor->fill_all_posts(&posted);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]->code, cmd::ImportSoundFile);
    EXPECT_EQ(posted[0]->index, 2);
    ASSERT_NE(posted[0]->text, nullptr);
    EXPECT_EQ(std::string(posted[0]->text), ("/s/" + juce::String::repeatedString("x", 251)).toStdString());
    delete_all_command_posts(posted);
}

// A WAV dropped on the window: the engine reads it on its file thread, the worker cuts it into
// frames, the window's timer hands them back, and a played note sounds them.
TEST_F(EditorFileDrop, DroppedSoundFilePlaysAsOsc1Frames)
{
    const juce::File file = juce::File(sandbox_home()).getChildFile("Dropped Tone.wav");
    {
        // 100 Hz with a third harmonic at half the fundamental's level.
        juce::AudioBuffer<float> buffer(1, 44100);
        for (int i = 0; i < 44100; ++i)
        {
            const double phase = 2.0 * kPi * 100.0 * i / 44100.0;
            buffer.setSample(0, i, static_cast<float>(0.6 * std::sin(phase) + 0.3 * std::sin(3.0 * phase)));
        }
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(file), 44100.0, 1, 24, {}, 0));
        ASSERT_NE(writer, nullptr);
        writer->writeFromAudioSampleBuffer(buffer, 0, 44100);
    }
    const float* before = e.tables.frame_buffer;
    editor->filesDropped({file.getFullPathName()}, 10, 10);
    Zendra_Synth_GUI& window = *editor->root();
    ASSERT_TRUE(exchange_until([&] { return e.tables.frame_buffer != before && window.import_thread == nullptr; }));
    EXPECT_EQ(window.thread_mode, -1);
    // Two periods to a frame ("2 CYCLE", the option's default): about 50 frames of one second.
    EXPECT_GE(e.tables.frame_count, 45);
    EXPECT_LE(e.tables.frame_count, 50);

    // OSC 1 alone, the frames read at the note's pitch.
    h.make_playable();
    h.set_control(24, 1.0f);
    for (int c : {33, 37, 36, 26, 51, 52, 53, 40})
        h.set_control(c, 0.0f);
    h.run(128);
    h.note_on(57, 100); // 220 Hz: a frame of two periods sounds at 440 Hz
    std::vector<float> out;
    for (int b = 0; b < 80; ++b)
    {
        h.run(256);
        if (b >= 20) out.insert(out.end(), h.buffer().getReadPointer(0), h.buffer().getReadPointer(0) + 256);
    }
    const double fundamental = magnitude_at(out, 440.0, 44100.0);
    const double third = magnitude_at(out, 1320.0, 44100.0);
    std::printf("[ drop ] 440 Hz %.4f, 1320 Hz %.4f, 220 Hz %.4f\n", fundamental, third,
                magnitude_at(out, 220.0, 44100.0));
    EXPECT_GT(fundamental, 0.01);
    EXPECT_NEAR(third / fundamental, 0.5, 0.12);
}

// A window closed while its worker imports stops the worker and frees what it holds.
TEST_F(EditorFileDrop, ClosingTheWindowStopsARunningImport)
{
    const juce::File file = juce::File(sandbox_home()).getChildFile("Long Tone.wav");
    {
        juce::AudioBuffer<float> buffer(1, 441000);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(0, i, static_cast<float>(0.5 * std::sin(2.0 * kPi * 55.0 * i / 44100.0)));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(file), 44100.0, 1, 16, {}, 0));
        ASSERT_NE(writer, nullptr);
        writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
    }
    editor->filesDropped({file.getFullPathName()}, 10, 10);
    ASSERT_TRUE(exchange_until([&] { return editor->root()->import_thread != nullptr; }));
    ProgressBarThread* worker = editor->root()->import_thread;
    EXPECT_TRUE(worker->started.load());
    editor.reset();
    h.run(128);
}

// The data archive dropped on the window is installed into the data folder by the worker, which
// the timer then collects.
TEST_F(EditorFileDrop, DroppedArchiveInstallsIntoTheDataFolder)
{
    const juce::File zip = juce::File(sandbox_home()).getChildFile("drops").getChildFile("ZendraSynth Arvend Data.zip");
    zip.getParentDirectory().createDirectory();
    {
        juce::ZipFile::Builder builder;
        const char text[] = "from the archive";
        builder.addEntry(new juce::MemoryInputStream(text, sizeof text - 1, true), 0,
                         "ZendraSynth Arvend Data/Presets/Dropped/Readme.txt", juce::Time::getCurrentTime());
        juce::FileOutputStream out(zip);
        ASSERT_TRUE(out.openedOk());
        out.setPosition(0);
        out.truncate();
        ASSERT_TRUE(builder.writeToStream(out, nullptr));
    }
    const juce::File installed = juce::File::getSpecialLocation(juce::File::userMusicDirectory)
                                     .getChildFile("ZendraSynth Arvend Data/Presets/Dropped/Readme.txt");
    installed.deleteFile();
    editor->filesDropped({zip.getFullPathName()}, 1, 1);
    Zendra_Synth_GUI& window = *editor->root();
    EXPECT_EQ(window.thread_mode, ProgressBarThread::kInstallArchive);
    ASSERT_TRUE(exchange_until([&] { return window.import_thread == nullptr; }));
    EXPECT_EQ(installed.loadFileAsString(), "from the archive");
    EXPECT_EQ(window.thread_mode, -1);
}
} // namespace
