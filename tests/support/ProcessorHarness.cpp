/*
 * Plays the host's part for the processor: it settles layout and sample rate, prepares, feeds
 * blocks and releases. Events collect in one MIDI buffer that the next block uses up, and the play
 * head moves on only after that block, so the processor sees the block's own start position.
 * Helpers beside the harness write preset files, wait for the file thread and take differences of
 * per-thread allocation totals.
 */
#include "tests/support/ProcessorHarness.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/InitialSound.h"

#include <atomic>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/file_worker.h"
#include "formats/options_table.h"
#include "formats/preset_image.h"
#include "tests/support/Sandbox.h"

#include <chrono>
#include <thread>
#include "plugin/PluginProcessor.h"

namespace zendra_test
{
juce::Optional<juce::AudioPlayHead::PositionInfo> FixedPlayHead::getPosition() const
{
    // An empty result is how JUCE expresses a host that gives no position; the other fields are
    // then ignored.
    if (!report_position) return {};
    PositionInfo info;
    info.setBpm(bpm);
    info.setTimeSignature(TimeSignature{numerator, denominator});
    info.setTimeInSamples(sample_position);
    // Derived from the sample position, so a jump moves both times together: sample 22,050 at
    // 44,100 Hz is 0.5 s.
    info.setTimeInSeconds(static_cast<double>(sample_position) / sample_rate);
    info.setIsPlaying(true);
    return info;
}

ProcessorHarness::ProcessorHarness(int outputChannels, double sampleRate, int maxBlock)
    : processor_(std::make_unique<ZendraSynthAudioProcessor>()), output_channels_(outputChannels)
{
    play_head_.sample_rate = sampleRate;
    // Only mono needs a layout request, made before the channel counts are set; other counts leave
    // the processor's bus layout as it is.
    if (outputChannels == 1)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add(juce::AudioChannelSet::mono());
        processor_->setBusesLayout(layout);
    }
    processor_->setPlayConfigDetails(0, outputChannels, sampleRate, maxBlock);
    processor_->setPlayHead(&play_head_);
    // Restored before prepareToPlay, so preparation already runs on the initial sound.
    restore_initial_sound(engine());
    processor_->prepareToPlay(sampleRate, maxBlock);
    buffer_.setSize(outputChannels, maxBlock);
}

ProcessorHarness::~ProcessorHarness()
{
    // The processor holds a plain pointer to a member of this harness, so it is detached before
    // teardown.
    processor_->setPlayHead(nullptr);
    processor_->releaseResources();
}

Gyrex_FX_ZS2& ProcessorHarness::engine()
{
    return *processor_->engine;
}

void ProcessorHarness::note_on(int note, int velocity, int offset, int channel)
{
    add_raw(juce::MidiMessage::noteOn(channel, note, static_cast<juce::uint8>(velocity)), offset);
}

void ProcessorHarness::note_off(int note, int offset, int channel)
{
    add_raw(juce::MidiMessage::noteOff(channel, note), offset);
}

void ProcessorHarness::controller(int number, int value, int offset, int channel)
{
    add_raw(juce::MidiMessage::controllerEvent(channel, number, value), offset);
}

void ProcessorHarness::pitch_bend_msb(int msb, int offset, int channel)
{
    // The value lands in the upper seven of the 14 bits: 64 gives 8192, the centre, and 127 gives
    // 16256, just short of the 16383 maximum.
    add_raw(juce::MidiMessage::pitchWheel(channel, msb << 7), offset);
}

void ProcessorHarness::add_raw(const juce::MidiMessage& message, int offset)
{
    midi_.addEvent(message, offset);
}

void ProcessorHarness::run(int n)
{
    // Grows for a block longer than any before and never shrinks; old samples are not kept when it
    // grows.
    if (buffer_.getNumSamples() < n) buffer_.setSize(output_channels_, n, false, false, true);
    // A view of exactly n samples over the same memory, so the output appears in buffer() and
    // samples beyond n stay untouched.
    juce::AudioBuffer<float> block(buffer_.getArrayOfWritePointers(), output_channels_, n);
    processor_->processBlock(block, midi_);
    // Also drops whatever the processor left in the buffer, so no event plays twice.
    midi_.clear();
    play_head_.advance(n);
}

void ProcessorHarness::run_blocks(int n, int count)
{
    // Events queued beforehand reach the first block only.
    for (int i = 0; i < count; ++i)
        run(n);
}

void ProcessorHarness::make_playable()
{
    Gyrex_FX_ZS2& e = engine();
    e.tables.envelope_send_destination[0][0] = 73;
    e.host_mirror.knob_value[15] = e.host_mirror.knob_previous[15] = 1.0f;
    // At most 8 voices, with unison off on the next line.
    e.settings.options[28].int_value = 8;
    e.settings.options[209].int_value = 0;
    for (int id : {38, 39, 40})
        e.settings.options[id].int_value = 350;
    e.settings.options[227].int_value = 50;
    e.settings.options[216].on = true;
}

std::vector<const COMMAND_POST*> ProcessorHarness::engine_posts(int code)
{
    // The records stay in the poster, which still owns them: a second call finds them again, and
    // the pointers must not be used once the poster is emptied.
    std::vector<const COMMAND_POST*> found;
    for (const COMMAND_POST* post : *engine().poster.posts)
        if (post != nullptr && post->code == code) found.push_back(post);
    return found;
}

void ProcessorHarness::remove_play_head()
{
    processor_->setPlayHead(nullptr);
}

void ProcessorHarness::set_control(int control, float value)
{
    Gyrex_FX_ZS2& e = engine();
    e.host_mirror.control_value[control] = e.host_mirror.control_previous[control] = value;
    // A negative entry means the control has no host parameter; the engine fields are then all
    // there is to set.
    const int p = Command_Core::oc_param[control];
    if (p >= 0)
        e.host_mirror.HOST_PARAM_update_parameter_value_from_engine(
            (*e.host_mirror.host_params)[static_cast<size_t>(p)], p);
}

void ProcessorHarness::set_knob(int knob, float value)
{
    Gyrex_FX_ZS2& e = engine();
    e.host_mirror.knob_value[knob] = e.host_mirror.knob_previous[knob] = value;
    // Knobs find their parameter through the mirror's own map, not the static table the controls
    // use.
    const int p = e.host_mirror.knob_to_host[knob];
    if (p >= 0)
        e.host_mirror.HOST_PARAM_update_parameter_value_from_engine(
            (*e.host_mirror.host_params)[static_cast<size_t>(p)], p);
}

std::filesystem::path write_preset_variant(Gyrex_FX_ZS2& e, const char* name, int knob, float value, int osc2_defect,
                                           int frames)
{
    auto image = std::make_unique<Preset_Image>();
    // The option is changed only while the image is filled and then put back, whereas the knob is
    // changed in the image alone, so the engine's sound stays as it was.
    const int32_t defect = e.settings.options[kOptOsc2AnalogDefectLevel].int_value;
    e.settings.options[kOptOsc2AnalogDefectLevel].int_value = osc2_defect;
    e.preset_store.Fill_Preset_Image(*image, true);
    e.settings.options[kOptOsc2AnalogDefectLevel].int_value = defect;
    image->knob[knob] = value;
    // With 0 frames the image keeps those of the engine. Otherwise each frame is a constant level
    // that identifies it: 0.002 anywhere means frame 2.
    if (frames > 0)
    {
        image->frame_count = frames;
        image->frames.assign(static_cast<size_t>(frames) * kFrameSize, 0.0f);
        for (int f = 0; f < frames; ++f)
            std::fill_n(image->frames.begin() + f * kFrameSize, kFrameSize, static_cast<float>(f) / 1000.0f);
    }
    const std::filesystem::path path = std::filesystem::path(sandbox_home()) / name;
    const std::vector<uint8_t> bytes = encode_preset_image(*image);
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before the path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void wait_for_file_thread(Gyrex_FX_ZS2& engine)
{
    if (engine.file_jobs.file_worker == nullptr) return;
    File_Worker& w = *engine.file_jobs.file_worker;
    // A job slot left out of this list would not be waited for.
    const File_Job* jobs[] = {&w.read,      &w.listing, &w.save,          &w.rescan, &w.tables[0],
                              &w.tables[1], &w.retire,  &w.effect_preset, &w.movie};
    // Running out of passes ends the wait without a signal, so a caller that depends on the
    // answers has to check for them.
    for (int waited = 0; waited < 10000; ++waited)
    {
        bool busy = false;
        // The acquire load keeps later reads of a job's results from moving ahead of this check.
        for (const File_Job* job : jobs)
            busy = busy || job->state.load(std::memory_order_acquire) == File_Job::kSubmitted;
        if (!busy) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// --- allocation counting ------------------------------------------------------------------------

AllocationCounter::AllocationCounter() : start_(allocations_on_this_thread()), start_frees_(frees_on_this_thread()) {}
AllocationCounter::~AllocationCounter() = default;
// The difference from the total at construction, so it can be read repeatedly and counters can
// nest. It must be read on the thread that built the counter, since totals are per thread.
int64_t AllocationCounter::count() const
{
    return allocations_on_this_thread() - start_;
}
int64_t AllocationCounter::frees() const
{
    return frees_on_this_thread() - start_frees_;
}
} // namespace zendra_test
