/*
 * Fixes the sizes of voices, knobs, frames, paths and presets at compile time, so arrays in
 * different parts agree.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/format_sizes.h"

// Sizes shared by the engine, the processor and the editor.
constexpr int kVoiceCount = 16;
constexpr int kKnobCount = 76;
constexpr int kControlCount = 56;
constexpr int kSelectorLightCount = 23;
constexpr int kChunkSize = 128;
constexpr int kFrameSize = 1024;
constexpr int kMaxFrameCount = 8191;
constexpr int kPathSize = 256;
constexpr int kNameSlotSize = 128;
constexpr int kMonoScratchSize = 65536;
constexpr int kMaxPresetFolders = 64;
constexpr int kMaxPresetsPerFolder = 1024;
// Multiplying by it gives a rate's ratio to 44,100: 88,200 gives just under 2.
constexpr double kSampleRateRatioFactor = 2.267573696e-5; // 1/44,100, truncated

typedef float Frame[kFrameSize];
