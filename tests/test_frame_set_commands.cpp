// The frame set through the engine's commands: the twelve frame-tool operations (642), the
// installation of the worker's frames (625) and the sound-file import requests (643), whose file
// work runs on the file thread and comes back as the worker's job record (560).
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "engine/frames_analysis/import_job.h"
#include "formats/options_table.h"
#include "tests/support/OwnedEngine.h"
#include "tests/support/Sandbox.h"
#include "tests/support/TestEngineHost.h"

namespace
{
using zendra_test::OwnedEngine;

// Frame f holds (f + 1) / 10 plus a small ramp, so every frame is known by its first sample.
float pattern(int f, int i)
{
    return 0.1f * static_cast<float>(f + 1) + 0.001f * static_cast<float>(i) / kFrameSize;
}

class FrameSetCommands : public ::testing::Test
{
public:
    OwnedEngine e;

    void SetUp() override
    {
        zendra_test::sandbox_home();
        e.discard_posts();
        set_frames(4);
        e->host_mirror.knob_value[28] = 0.5f; // the shown frame: int(4 x 0.5) = 2
    }
    void TearDown() override { e.discard_posts(); }

    void set_frames(int n)
    {
        e->command_core.frame_import.RV_Set_Number_Of_Frames(n, false);
        for (int f = 0; f < n; ++f)
            for (int i = 0; i < kFrameSize; ++i)
                frame(f)[i] = pattern(f, i);
    }
    float* frame(int f) { return e->tables.frame_buffer + static_cast<size_t>(f) * kFrameSize; }
    int count() const { return e->tables.frame_count; }

    void command(int code, int index, int i1 = 0, void* object = nullptr, char* text = nullptr, float* data = nullptr)
    {
        auto* post = new COMMAND_POST;
        post->flag = true;
        post->code = code;
        post->valid = true;
        post->index = index;
        post->i1 = i1;
        post->object = object;
        post->text = text;
        post->data = data;
        std::vector<COMMAND_POST*> batch{post};
        e->COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(&batch);
        delete_all_command_posts(batch);
    }

    // Runs chunk starts until the engine posts the worker request, or the request is answered without
    // one (or 3 s pass); takes its job.
    Import_Job* wait_for_worker_request(int& mode)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end)
        {
            e->file_jobs.File_Jobs_Chunk_Boundary();
            std::vector<COMMAND_POST*> posts = e.drain();
            Import_Job* job = nullptr;
            for (COMMAND_POST* post : posts)
                if (post->code == cmd::StartWorker && job == nullptr)
                {
                    job = static_cast<Import_Job*>(post->object);
                    mode = post->i1;
                    post->object = nullptr;
                }
            delete_all_command_posts(posts);
            if (job != nullptr) return job;
            // Answered without a job record: nothing will come.
            if (e->file_jobs.file_worker->frame_request.idle() && !e->command_core.frame_import.request_waiting)
                return nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return nullptr;
    }
};

// Each operation of the frame-tool menu, with four frames and frame 2 shown.
TEST_F(FrameSetCommands, TheTwelveOperations)
{
    struct Case
    {
        int index;
        std::function<void(FrameSetCommands&)> check;
    };
    auto firsts = [](FrameSetCommands& t)
    {
        std::vector<float> out;
        for (int f = 0; f < t.count(); ++f)
            out.push_back(t.frame(f)[0]);
        return out;
    };
    auto stabilise_request = [](int row)
    {
        return [row](FrameSetCommands& t)
        {
            int mode = -1;
            Import_Job* job = t.wait_for_worker_request(mode);
            ASSERT_NE(job, nullptr);
            EXPECT_EQ(mode, row);
            // A copy of the four frames and a silent spare frame; the settings clamped to 0..6.
            EXPECT_EQ(job->frame_count, 4);
            ASSERT_NE(job->frames, nullptr);
            for (int f = 0; f < 4; ++f)
                EXPECT_FLOAT_EQ(job->frames[f * kFrameSize + 7], pattern(f, 7));
            for (int i = 0; i < kFrameSize; ++i)
                ASSERT_EQ(job->frames[4 * kFrameSize + i], 0.0f);
            EXPECT_EQ(job->stabilise_setting[0], 6);
            EXPECT_EQ(job->samples, nullptr);
            EXPECT_FALSE(t.e->file_jobs.Frame_Buffer_Lent());
            delete job;
        };
    };
    const std::vector<Case> cases = {
        {0, stabilise_request(0)},
        {1, stabilise_request(1)},
        {2, stabilise_request(2)},
        {3,
         [&](FrameSetCommands& t) {
             EXPECT_EQ(firsts(t), (std::vector<float>{0.1f, 0.2f, 0.4f}));
         }},
        {4,
         [&](FrameSetCommands& t) {
             EXPECT_EQ(firsts(t), (std::vector<float>{0.3f, 0.4f}));
         }},
        {5,
         [&](FrameSetCommands& t) {
             EXPECT_EQ(firsts(t), (std::vector<float>{0.1f, 0.2f, 0.3f}));
         }},
        {6,
         [&](FrameSetCommands& t)
         {
             ASSERT_EQ(t.count(), 4);
             for (int i = 0; i < 4 * kFrameSize; ++i)
                 ASSERT_EQ(t.e->tables.frame_buffer[i], 0.0f);
         }},
        {7,
         [&](FrameSetCommands& t)
         {
             // One gain and offset for the whole set: its range becomes -1..1.
             EXPECT_FLOAT_EQ(t.frame(0)[0], -1.0f);
             EXPECT_FLOAT_EQ(t.frame(3)[kFrameSize - 1], 1.0f);
             EXPECT_LT(t.frame(1)[kFrameSize - 1], 0.0f);
         }},
        {8,
         [&](FrameSetCommands& t)
         {
             for (int f = 0; f < 4; ++f)
             {
                 EXPECT_NEAR(t.frame(f)[0], -1.0f, 1e-4f);
                 EXPECT_NEAR(t.frame(f)[kFrameSize - 1], 1.0f, 1e-4f);
             }
         }},
        {9,
         [&](FrameSetCommands& t)
         {
             ASSERT_EQ(t.count(), 1024);
             // Frame r lies r x 3 / 1,024 of the way through the four frames.
             EXPECT_FLOAT_EQ(t.frame(0)[0], 0.1f);
             EXPECT_NEAR(t.frame(512)[0], 0.1f + 0.1f * 1.5f, 1e-6f);
             EXPECT_NEAR(t.frame(1023)[0], 0.1f + 0.1f * (1023.0f * 3.0f / 1024.0f), 1e-5f);
         }},
        {10,
         [&](FrameSetCommands& t)
         {
             ASSERT_EQ(t.count(), 2048);
             EXPECT_NEAR(t.frame(1024)[0], 0.25f, 1e-6f);
         }},
        {11,
         [&](FrameSetCommands& t)
         {
             ASSERT_EQ(t.count(), 14);
             EXPECT_EQ(firsts(t), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
         }},
    };
    e->settings.options[kOptStabilizeLittleDrifts].int_value = 99;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        set_frames(4);
        // Every voice is reset first, its frame pointer cleared (or moved to a grown set).
        float* before = e->tables.frame_buffer;
        e->voice_engine.voices[3].osc1().frames = before;
        command(cmd::FrameOperation, c.index);
        const float* after = e->voice_engine.voices[3].osc1().frames;
        EXPECT_TRUE(after == nullptr || (after == e->tables.frame_buffer && after != before));
        c.check(*this);
        e.discard_posts();
    }
}

// Removals whose condition fails, and removing the only frame.
TEST_F(FrameSetCommands, RemovalsAtTheEdges)
{
    e->host_mirror.knob_value[28] = 0.0f;
    command(cmd::FrameOperation, 4); // nothing before frame 0
    EXPECT_EQ(count(), 4);
    e->host_mirror.knob_value[28] = 0.99f;
    command(cmd::FrameOperation, 5); // nothing after the last frame
    EXPECT_EQ(count(), 4);
    set_frames(1);
    command(cmd::FrameOperation, 3); // the only frame becomes silent, one frame stays
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(frame(0)[5], 0.0f);
}

// The worker's frames replace the set; no voice keeps the old one, and a set without frames only
// refreshes the host.
TEST_F(FrameSetCommands, InstallsTheWorkersFrames)
{
    float* old_frames = e->tables.frame_buffer;
    for (Voice& v : e->voice_engine.voices)
        v.osc1().frames = old_frames;
    auto* frames = new float[3 * kFrameSize]();
    frames[kFrameSize] = 0.75f;
    auto* work = new float[3 * kFrameSize]();
    command(cmd::ImportedFrames, 0, 2, frames, nullptr, work);
    EXPECT_EQ(e->tables.frame_buffer, frames);
    EXPECT_EQ(e->tables.frame_work_buffer, work);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(e->tables.frame_capacity, 2);
    EXPECT_FLOAT_EQ(frame(1)[0], 0.75f);
    for (Voice& v : e->voice_engine.voices)
        EXPECT_NE(v.osc1().frames, old_frames);

    // Without a second buffer the old one stays when it is large enough.
    auto* again = new float[2 * kFrameSize]();
    command(cmd::ImportedFrames, 0, 1, again);
    EXPECT_EQ(e->tables.frame_buffer, again);
    EXPECT_EQ(e->tables.frame_work_buffer, work);

    command(cmd::ImportedFrames, 0, 5, nullptr);
    EXPECT_EQ(e->tables.frame_buffer, again);
    EXPECT_EQ(count(), 1);
}

// A sound-file import: the file is read on the file thread; its job record carries the left
// channel, the root note of the file name and the periods per frame; the sampler modes set up
// envelope C or LFO A to move through the frames.
TEST_F(FrameSetCommands, SoundFileImportRequests)
{
    const juce::File folder = juce::File(zendra_test::sandbox_home()).getChildFile("imports");
    folder.createDirectory();
    const juce::File file = folder.getChildFile("Pad_C3.wav");
    {
        juce::AudioBuffer<float> buffer(2, 3000);
        for (int i = 0; i < 3000; ++i)
        {
            buffer.setSample(0, i, 0.5f * std::sin(0.02f * i));
            buffer.setSample(1, i, 0.9f);
        }
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(file), 22050.0, 2, 24, {}, 0));
        ASSERT_NE(writer, nullptr);
        writer->writeFromAudioSampleBuffer(buffer, 0, 3000);
    }
    auto path_text = [&](const juce::File& f)
    {
        char* text = new char[256]();
        std::strncpy(text, f.getFullPathName().toRawUTF8(), 255);
        return text;
    };
    e->settings.options[kOptDetectNoteFromName].on = true;
    e->settings.options[kOptCycleDetection].int_value = 2; // "3 CYCLE"
    e->tables.lfo_send_destination[3][1] = 26;

    struct Case
    {
        int import_mode;
        int worker_mode;
        std::function<void(FrameSetCommands&)> setup;
    };
    const std::vector<Case> cases = {
        {0, 3, [](FrameSetCommands&) {}},
        {1, 4,
         [](FrameSetCommands& t)
         {
             // Envelope C plays through the frames: full attack, nothing else; only it moves them.
             EXPECT_FLOAT_EQ(t.e->host_mirror.knob_value[50], 1.0f);
             for (int k = 51; k <= 55; ++k)
                 EXPECT_FLOAT_EQ(t.e->host_mirror.knob_value[k], 0.0f) << k;
             EXPECT_FLOAT_EQ(t.e->host_mirror.knob_value[21], 1.0f);
             EXPECT_FLOAT_EQ(t.e->host_mirror.control_value[46], 0.5f);
             EXPECT_EQ(t.e->tables.envelope_send_destination[2][0], 26);
             EXPECT_EQ(t.e->tables.lfo_send_destination[3][1], 0);
         }},
        {2, 3,
         [](FrameSetCommands& t)
         {
             EXPECT_FLOAT_EQ(t.e->host_mirror.knob_value[0], 1.0f);
             EXPECT_FLOAT_EQ(t.e->host_mirror.control_value[5], 1.0f);
             EXPECT_EQ(t.e->tables.lfo_send_destination[0][0], 26);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.import_mode);
        command(cmd::ImportSoundFile, c.import_mode, 0, nullptr, path_text(file));
        c.setup(*this);
        int mode = -1;
        Import_Job* job = wait_for_worker_request(mode);
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(mode, c.worker_mode);
        EXPECT_EQ(job->channels, 1);
        EXPECT_EQ(job->rate, 22050);
        ASSERT_EQ(job->length, 3000);
        EXPECT_NEAR(job->samples[100], 0.5f * std::sin(2.0f), 1e-5f);
        EXPECT_EQ(job->root_known, 1);
        EXPECT_EQ(job->root_note, 48);
        EXPECT_DOUBLE_EQ(job->cycles, 3.0);
        EXPECT_EQ(job->frames, nullptr);
        delete job;
    }

    // A file beyond the length cap is refused with a message, and no worker starts.
    const juce::File huge = folder.getChildFile("huge.wav");
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE(file.loadFileAsData(bytes));
        auto* p = static_cast<uint8_t*>(bytes.getData());
        for (size_t i = 0; i + 8 <= bytes.getSize(); ++i)
            if (std::memcmp(p + i, "data", 4) == 0)
            {
                p[i + 4] = p[i + 5] = p[i + 6] = 0xF0;
                p[i + 7] = 0x7F;
                break;
            }
        huge.replaceWithData(bytes.getData(), bytes.getSize());
    }
    const int alerts = zendra_test::engine_host().alerts.load();
    command(cmd::ImportSoundFile, 0, 0, nullptr, path_text(huge));
    int mode = -1;
    Import_Job* none = wait_for_worker_request(mode);
    EXPECT_EQ(none, nullptr);
    delete none;
    EXPECT_EQ(zendra_test::engine_host().alerts.load(), alerts + 1);
}
} // namespace
