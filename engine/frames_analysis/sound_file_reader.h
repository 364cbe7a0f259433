#pragma once

#include <cstddef>

// Reading a sound file for a frame import (WAV and AIFF, first channel only) and the root note a
// file name may carry. File work: never called on the audio thread.

enum class Sound_Read_Result
{
    missing, // empty path or no such file: nothing read
    skipped, // no WAV or AIFF reader for it: nothing read
    refused, // a WAV or AIFF file that cannot be used; `refusal` says why
    read     // samples, length and rate filled
};

// Longest sound taken: ten minutes at the file's own rate.
constexpr double kMaxImportSeconds = 600.0;
// Sample rates a file may state (Hz); others are refused as damaged.
constexpr double kMinImportRate = 1000.0;
constexpr double kMaxImportRate = 768000.0;
// Fewer samples than this hold no measurable period.
constexpr long kMinImportSamples = 8;

struct Sound_File_Read
{
    float* samples = nullptr; // new[]: ((length / 256) x 256 + 512) floats, zeros after `length`
    long length = 0;
    int rate = 0;
    const char* refusal = nullptr; // a static text for Sound_Read_Result::refused
};

// Reads the first channel of a WAV or AIFF file as floats in -1..1.
Sound_Read_Result CP_Load_Wave_File(const char* path, Sound_File_Read& out);

// The MIDI note (24..96) a file name carries ("Bass_C2.wav" 36, "Pad_C.wav" 60), or -1. `enabled`
// is the option "TRY TO DETECT NOTE FROM FILE NAME"; `separator` the path separator.
int RV_Function_Get_Note_From_File_Name(const char* path, bool enabled, char separator);
