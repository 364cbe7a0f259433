// Headless renderer: drives the real processor with MIDI and writes a 32-bit float WAV.
//
//   zendra_render --out demo.wav [--midi file.mid | --notes "60@0+1,64@0.5+1:100"]
//                 [--rate 44100] [--block 512] [--length 4] [--preset file.zdr] [--tempo 120]
//
// A note is NOTE@START+LENGTH (seconds), optionally followed by :VELOCITY (1..127, default 100).
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/Gyrex_FX_ZS2.h"
#include "plugin/PluginProcessor.h"

namespace
{
// Renders in one pass from the command line to a finished file, with no audio device. The
// arguments fill an Options, from which the note list or MIDI file becomes one list of events
// timed in seconds. An optional preset is loaded before the processor is prepared; then each block
// gets its share of the events at sample offsets, while the play head moves on in step. The whole
// result is held in memory, so it can be measured and repaired before it is written. The exit code
// is 2 for unusable input, and 1 for an output that cannot be opened or a render with non-finite
// samples.
struct Options
{
    juce::File out{juce::File::getCurrentWorkingDirectory().getChildFile("render.wav")};
    // An empty File means the option was not given; once set, it takes precedence over notes.
    juce::File midiFile;
    juce::String notes{"60@0+1.5"};
    juce::File preset;
    double rate = 44100.0;
    int block = 512;
    // Zero or less means automatic: main uses the time of the last event plus 1.5 seconds.
    double length = -1.0;
    double tempo = 120.0;
};

// A steady transport: playing from sample 0 at a fixed tempo in 4/4.
class SteadyPlayHead : public juce::AudioPlayHead
{
public:
    SteadyPlayHead(double bpm, double rate) : tempo(bpm), sampleRate(rate) {}
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(tempo);
        info.setTimeSignature(TimeSignature{4, 4});
        info.setTimeInSamples(position);
        info.setTimeInSeconds(static_cast<double>(position) / sampleRate);
        // At 120 BPM and 44100 Hz, sample 110250 is 2.5 seconds, or 5 quarters; the bar then began
        // at quarter 4. The 4.0 below must agree with the 4/4 signature set above.
        const double quarters = static_cast<double>(position) / sampleRate * tempo / 60.0;
        info.setPpqPosition(quarters);
        info.setPpqPositionOfLastBarStart(std::floor(quarters / 4.0) * 4.0);
        info.setIsPlaying(true);
        return info;
    }
    void advance(int samples) { position += samples; }

private:
    double tempo;
    double sampleRate;
    int64_t position = 0;
};

void usage()
{
    std::fprintf(stderr, "usage: zendra_render --out FILE.wav [--midi FILE.mid | --notes LIST] [--rate HZ] "
                         "[--block N] [--length SECONDS] [--preset FILE.zdr] [--tempo BPM]\n"
                         "  LIST: NOTE@START+LENGTH[:VELOCITY],... (seconds)\n");
}

// Fails on an unknown option or an out-of-range value. The length is not checked, since a value of
// zero or less selects the automatic one.
bool parse(const juce::StringArray& args, Options& o)
{
    for (int i = 1; i < args.size(); ++i)
    {
        const juce::String& a = args[i];
        // Advances the loop's own index, so a value is not read again as an option. A missing last
        // value becomes an empty string, which reads as 0: a trailing --rate fails the range
        // check, a trailing --length means automatic.
        auto next = [&]() -> juce::String { return i + 1 < args.size() ? args[++i] : juce::String(); };
        if (a == "--out")
            o.out = juce::File::getCurrentWorkingDirectory().getChildFile(next());
        else if (a == "--midi")
            o.midiFile = juce::File::getCurrentWorkingDirectory().getChildFile(next());
        else if (a == "--notes")
            o.notes = next();
        else if (a == "--preset")
            o.preset = juce::File::getCurrentWorkingDirectory().getChildFile(next());
        else if (a == "--rate")
            o.rate = next().getDoubleValue();
        else if (a == "--block")
            o.block = next().getIntValue();
        else if (a == "--length")
            o.length = next().getDoubleValue();
        else if (a == "--tempo")
            o.tempo = next().getDoubleValue();
        else
            return false;
    }
    return o.rate >= 8000.0 && o.rate <= 768000.0 && o.block >= 1 && o.block <= 65536 && o.tempo > 0.0;
}

// Collects timed MIDI messages (timestamps in seconds) from a note list or a MIDI file.
bool collect_events(const Options& o, juce::MidiMessageSequence& events)
{
    if (o.midiFile != juce::File())
    {
        juce::FileInputStream stream(o.midiFile);
        juce::MidiFile midi;
        if (!stream.openedOk() || !midi.readFrom(stream)) return false;
        // Uses the tempo events in the file, so --tempo changes only what the play head reports
        // and does not stretch the notes.
        midi.convertTimestampTicksToSeconds();
        for (int t = 0; t < midi.getNumTracks(); ++t)
            events.addSequence(*midi.getTrack(t), 0.0);
        events.updateMatchedPairs();
        return true;
    }
    for (const juce::String& item : juce::StringArray::fromTokens(o.notes, ",", ""))
    {
        const juce::String token = item.trim();
        // Empty entries, such as one left by a trailing comma, are skipped.
        if (token.isEmpty()) continue;
        const int note = token.upToFirstOccurrenceOf("@", false, false).getIntValue();
        const double start =
            token.fromFirstOccurrenceOf("@", false, false).upToFirstOccurrenceOf("+", false, false).getDoubleValue();
        const juce::String rest = token.fromFirstOccurrenceOf("+", false, false);
        const double len = rest.upToFirstOccurrenceOf(":", false, false).getDoubleValue();
        const int velocity = rest.containsChar(':') ? rest.fromFirstOccurrenceOf(":", false, false).getIntValue() : 100;
        // An entry without "+" leaves the rest empty, so its length is 0 and the whole list is
        // refused.
        if (note < 0 || note > 127 || start < 0.0 || len <= 0.0 || velocity < 1 || velocity > 127) return false;
        events.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(velocity)).withTimeStamp(start));
        events.addEvent(juce::MidiMessage::noteOff(1, note).withTimeStamp(start + len));
    }
    // Entries may come in any order and notes may overlap, but the render loop walks the list once
    // and relies on ascending times.
    events.sort();
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // Declared first so that it outlives the processor on every return path.
    juce::ScopedJuceInitialiser_GUI juce_runtime;
    juce::StringArray args;
    for (int i = 0; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    Options o;
    if (!parse(args, o))
    {
        usage();
        return 2;
    }
    juce::MidiMessageSequence events;
    if (!collect_events(o, events))
    {
        std::fprintf(stderr, "zendra_render: cannot read the notes or the MIDI file\n");
        return 2;
    }
    const double lastEvent = events.getNumEvents() > 0 ? events.getEndTime() : 0.0;
    // The default note ends at 1.5 seconds, giving 3 seconds or 132300 samples at 44100 Hz. Events
    // beyond an explicit length are not sent.
    const double seconds = o.length > 0.0 ? o.length : lastEvent + 1.5;
    const int64_t total = static_cast<int64_t>(std::ceil(seconds * o.rate));

    auto processor = std::make_unique<ZendraSynthAudioProcessor>();
    if (o.preset != juce::File())
    {
        if (!o.preset.existsAsFile())
        {
            std::fprintf(stderr, "zendra_render: no preset file %s\n", o.preset.getFullPathName().toRawUTF8());
            return 2;
        }
        const juce::ScopedLock lock(processor->getCallbackLock());
        // Nothing renders yet: the load builds its tables here, so every render starts the same.
        processor->engine->file_jobs.file_jobs_synchronous = true;
        processor->engine->preset_store.RV_Load_Preset_EXEC(o.preset.getFullPathName().toRawUTF8(), false);
        processor->engine->file_jobs.file_jobs_synchronous = false;
        processor->engine->host_mirror.HOST_PARAM_update_value_after_preset_load();
    }
    SteadyPlayHead playHead(o.tempo, o.rate);
    processor->setPlayHead(&playHead);
    processor->setPlayConfigDetails(0, 2, o.rate, o.block);
    processor->prepareToPlay(o.rate, o.block);

    juce::AudioBuffer<float> block(2, o.block);
    juce::AudioBuffer<float> result(2, static_cast<int>(total));
    juce::MidiBuffer midi;
    int nextEvent = 0;
    int lastPercent = -1;
    for (int64_t pos = 0; pos < total; pos += o.block)
    {
        // The last block may be shorter: 132300 samples make 258 blocks of 512 and one of 204.
        const int n = static_cast<int>(std::min<int64_t>(o.block, total - pos));
        // The final true keeps the existing allocation when the size shrinks. The clear is needed
        // because the buffer still holds the previous output.
        block.setSize(2, n, false, false, true);
        block.clear();
        midi.clear();
        const double blockEnd = static_cast<double>(pos + n) / o.rate;
        while (nextEvent < events.getNumEvents() &&
               events.getEventPointer(nextEvent)->message.getTimeStamp() < blockEnd)
        {
            const juce::MidiMessage& m = events.getEventPointer(nextEvent)->message;
            // An event at 0.5 seconds falls on sample 22050 at 44100 Hz; in the block starting at
            // 22016 its offset is 34. The clamp keeps rounding from pushing it outside the block.
            const int offset =
                juce::jlimit(0, n - 1, static_cast<int>(m.getTimeStamp() * o.rate - static_cast<double>(pos)));
            // Meta events belong to the file and are not played, but the index must still pass
            // them or the loop would not end.
            if (!m.isMetaEvent()) midi.addEvent(m, offset);
            ++nextEvent;
        }
        processor->processBlock(block, midi);
        // Moves only after the block is processed, so during the call the play head reports the
        // block's first sample.
        playHead.advance(n);
        for (int ch = 0; ch < 2; ++ch)
            result.copyFrom(ch, static_cast<int>(pos), block, ch, 0, n);
        const int percent = static_cast<int>(100 * (pos + n) / std::max<int64_t>(1, total));
        // Progress is shown only for renders longer than ten seconds of audio, and only when the
        // percentage changes.
        if (total > o.rate * 10 && percent != lastPercent)
        {
            std::fprintf(stderr, "\rrendering %3d%%", percent);
            lastPercent = percent;
        }
    }
    if (lastPercent >= 0) std::fprintf(stderr, "\n");
    processor->releaseResources();

    double peak = 0.0, sumSquares = 0.0;
    int64_t badSamples = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < result.getNumSamples(); ++i)
        {
            const float v = result.getSample(ch, i);
            // A single NaN would spoil the sum, so bad samples are counted, silenced in the output
            // and left out of peak and RMS. They still count in the divisor.
            if (!std::isfinite(v))
            {
                ++badSamples;
                result.setSample(ch, i, 0.0f);
                continue;
            }
            peak = std::max(peak, static_cast<double>(std::fabs(v)));
            sumSquares += static_cast<double>(v) * v;
        }
    const double rms = std::sqrt(sumSquares / std::max<double>(1.0, 2.0 * static_cast<double>(total)));

    // A JUCE file output stream appends to an existing file, so the old one has to go first.
    o.out.deleteFile();
    std::unique_ptr<juce::FileOutputStream> stream(o.out.createOutputStream());
    juce::WavAudioFormat wav;
    // At 32 bits JUCE's WAV writer stores floats. It takes over the stream only on success; until
    // the release below, the unique_ptr still owns it.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        stream != nullptr ? wav.createWriterFor(stream.get(), o.rate, 2, 32, {}, 0) : nullptr);
    if (writer == nullptr)
    {
        std::fprintf(stderr, "zendra_render: cannot write %s\n", o.out.getFullPathName().toRawUTF8());
        return 1;
    }
    stream.release(); // the writer owns the stream now
    writer->writeFromAudioSampleBuffer(result, 0, result.getNumSamples());
    // Destroying the writer completes the WAV header and closes the file before the result is
    // reported.
    writer.reset();

    // A peak of 0.5 prints as -6.0 dBFS; -999 stands in for silence, whose logarithm is not
    // finite.
    std::printf("%s: %.2f s at %.0f Hz, peak %.4f (%.1f dBFS), RMS %.4f, non-finite samples %lld\n",
                o.out.getFullPathName().toRawUTF8(), seconds, o.rate, peak,
                peak > 0.0 ? 20.0 * std::log10(peak) : -999.0, rms, static_cast<long long>(badSamples));
    // The processor was given a pointer to playHead, which was declared later and would otherwise
    // be destroyed first.
    processor.reset();
    return badSamples == 0 ? 0 : 1;
}
