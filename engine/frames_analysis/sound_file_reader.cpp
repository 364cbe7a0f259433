/*
 * Decodes the first channel of a sound file into a newly allocated, zero-padded buffer and,
 * separately, derives a MIDI note from the text of a path. The loader checks path, format, rate
 * and length in that order before it allocates, so a rejected file costs no sample buffer. The
 * note search opens no file and shares no state with the loader, so either can be called without
 * the other.
 */
#include "engine/frames_analysis/sound_file_reader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

Sound_Read_Result CP_Load_Wave_File(const char* path, Sound_File_Read& out)
{
    // Clearing first leaves `samples` null on every result but `read`. A buffer `out` already
    // points to is not freed here, so the caller must release it beforehand.
    out = Sound_File_Read();
    if (path == nullptr || path[0] == 0) return Sound_Read_Result::missing;
    const juce::File file(juce::String::fromUTF8(path));
    if (!juce::File::isAbsolutePath(juce::String::fromUTF8(path)) || !file.existsAsFile())
        return Sound_Read_Result::missing;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr) return Sound_Read_Result::skipped;
    const juce::String name = reader->getFormatName();
    // The basic formats can include more than these two, so the format name decides and the rest
    // count as skipped.
    if (name != "WAV file" && name != "AIFF file") return Sound_Read_Result::skipped;

    const double rate = reader->sampleRate;
    if (!std::isfinite(rate) || rate < kMinImportRate || rate > kMaxImportRate || reader->numChannels < 1)
    {
        out.refusal = "This sound file states no usable sample rate and cannot be imported.";
        return Sound_Read_Result::refused;
    }
    const juce::int64 length = reader->lengthInSamples;
    if (length < kMinImportSamples)
    {
        out.refusal = "This sound file is too short to be imported.";
        return Sound_Read_Result::refused;
    }
    // The header's count is outside input: a damaged file may claim billions of samples.
    if (static_cast<double>(length) > kMaxImportSeconds * rate)
    {
        out.refusal = "This sound file is longer than ten minutes and cannot be imported.";
        return Sound_Read_Result::refused;
    }
    // Leaves at least 257 zeros after the sound: 1000 samples give 3 x 256 + 512 = 1280 floats,
    // 280 of them spare. The limits above cap `length` at 600 x 768,000 = 460,800,000, which fits
    // the int passed to the reader.
    const size_t floats = static_cast<size_t>(length / 256) * 256 + 512;
    float* samples = new (std::nothrow) float[floats]();
    if (samples == nullptr)
    {
        out.refusal = "There is not enough memory to import this sound file.";
        return Sound_Read_Result::refused;
    }
    // A read the reader reports as failed leaves zeros: the import goes on with silence.
    float* channels[1] = {samples};
    reader->read(channels, 1, 0, static_cast<int>(length));
    // Floating-point files may hold anything: samples are taken within -1..1 (not a number: 0),
    // as every other sample format gives them.
    for (juce::int64 i = 0; i < length; ++i)
        samples[i] = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
    out.samples = samples;
    out.length = static_cast<long>(length);
    out.rate = static_cast<int>(rate);
    return Sound_Read_Result::read;
}

int RV_Function_Get_Note_From_File_Name(const char* path, bool enabled, char separator)
{
    if (!enabled || path == nullptr) return -1;
    char copy[1024];
    std::strncpy(copy, path, sizeof copy - 1);
    copy[sizeof copy - 1] = 0;
    const long length = static_cast<long>(std::strlen(copy));
    long b = 0;
    for (long i = length - 2; i >= 1; --i)
        if (copy[i] == separator)
        {
            b = i;
            break;
        }
    if (length < 3 || b >= length - 2) return -1;
    const bool named_accidental = std::strstr(copy, "FLAT") != nullptr || std::strstr(copy, "SHARP") != nullptr;
    auto at = [&](long i) -> unsigned char { return i >= 0 && i < length ? static_cast<unsigned char>(copy[i]) : 0; };
    // Runs backwards, so the last match wins: "Bass_C2_A3.wav" gives A3, 57 - 12 = 45. Past the
    // end of the text `at` yields 0, which passes the `c < 33` test.
    for (long i = length - 2; i >= b + 1; --i)
    {
        const unsigned char before = at(i);
        const unsigned char letter = at(i + 1);
        const unsigned char c = at(i + 2);
        if (before != ' ' && before != '/' && before != '\\' && before != '_') continue;
        if (letter < 'A' || letter > 'G') continue;
        const bool digit = c >= '0' && c <= '9';
        if (!(c < 33 || digit || c == '#' || c == '.' || ((c == 'F' || c == 'S') && named_accidental))) continue;
        static const int kBase[7] = {57, 59, 60, 62, 64, 65, 67}; // A .. G
        int note = kBase[letter - 'A'];
        if (digit)
            note += (c - '4') * 12;
        else if (c == '#' && at(i + 3) >= '0')
            note += (at(i + 3) - '4') * 12;
        // Whole octaves keep the note's letter: A9 starts at 57 + 60 = 117 and ends at 93, C0 goes
        // from 12 to 24.
        while (note < 24)
            note += 12;
        while (note > 96)
            note -= 12;
        return note;
    }
    return -1;
}
