#pragma once

#include <cstddef>
#include <vector>

class Progress_Report;
struct Import_Job;

// The work of the import worker, without any window: turns a sound into a frame set (one frame of
// 1,024 samples per period or group of periods), and aligns the phases of a frame set. It works only
// on its own copies; `frames` (frame_count + 1 frames) and `frames_work` are handed over afterwards.
// Peak-to-peak normalisation of frames first..last to -1..1 about their centre. The four values are
// the caller's normalisation state: the scan sets them, and frames stay as they are when it ends
// with offset 0 and gain 1.
void normalise_frame_range(float* frames, int first, int last, float& min, float& max, float& offset, float& gain);

class Sound_To_Frames
{
public:
    static constexpr int kFrameSize = 1024;
    static constexpr int kMaxFrames = 8191;
    static constexpr int kMaxPeriods = 8192;
    // Zeros kept after the mono sound: the end searches and the resampling of the last period read
    // a few samples past its end.
    static constexpr long kMonoPadding = 1024;

    Sound_To_Frames();
    ~Sound_To_Frames();
    Sound_To_Frames(const Sound_To_Frames&) = delete;
    Sound_To_Frames& operator=(const Sound_To_Frames&) = delete;

    // Takes the job's fields and buffers over; the job keeps nothing.
    void take_job(Import_Job& job);

    // Sound to frames: mono mix, pitch, periods, one frame per period, normalisation, then the
    // stabiliser with row 3. Without usable samples the frames stay as they came.
    void Create_Frame_From_Sound(Progress_Report& window);
    // Aligns the phases of frames 1 .. frame_count - 2 (row 0..3 chooses the setting; row 2 has
    // fixed parameters).
    void Stabilize_All_Frames(int row, Progress_Report& window);

    // Hands the frames over (the caller frees them with delete[]); the worker keeps none.
    float* release_frames();
    float* release_frames_work();

    // --- job inputs -----------------------------------------------------------------------------
    int root_known = 0;
    int root_note = 60;
    double cycles = 1.0;
    bool adaptive = false;
    float* input_samples = nullptr;
    long input_length = 0;
    int input_channels = 0;
    int input_rate = 0;

    // --- the mono sound the conversion works on (padded with kMonoPadding zeros) ---------------------
    std::vector<float> mono_samples;
    long mono_length = 0;
    double mono_rate = 44100.0;

    float note_frequency[128] = {};
    float detected_frequency = 0.0f;
    int detected_note = 0;
    int period_count = 0;
    std::vector<double> period_start;
    std::vector<double> period_length;

    float* frames = nullptr;
    float* frames_work = nullptr;
    int frame_count = 0;
    int frame_capacity = 0;

    int stabilise_setting[4] = {};
    long stabilise_span = 8;
    long stabilise_resolution = 4;
    int stabilise_step = 1;

    float normalise_min = 0.0f, normalise_max = 0.0f, normalise_gain = 0.0f, normalise_offset = 0.0f;

    // Parts of the conversion, public for the tests.
    bool Make_Mono();
    void Detect_Pitch(Progress_Report& window);
    void Find_Periods(Progress_Report& window);
    void Extract_Frames(Progress_Report& window);
    // The nearest note of frequency d: k in 1..126 (or 127 when d is outside the table).
    int Nearest_Note(float d) const;
    // Mean |s[k] - s[k + j]| over k = a .. a + j - 1; 10,000 when j < 1 or a + 2j > last.
    float Difference(long a, long j) const;

private:
    float s(long i) const
    {
        return i >= 0 && i < static_cast<long>(mono_samples.size()) ? mono_samples[static_cast<size_t>(i)] : 0.0f;
    }
    long Best_Length(long a, long g) const;
    void Refine_Period_Starts(Progress_Report& window);
    bool Turning_Point(long i) const;
    // One frame from a cycle of L samples (resampled band-limited to 1,024) into `out`.
    static void Resample_Cycle(const std::vector<float>& cycle, long L, float* out);
    void Allocate_Frames(int count);
    void Normalise_Frames();
    void One_Frame_Fallback(Progress_Report& window);
};
