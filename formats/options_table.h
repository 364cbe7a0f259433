#pragma once

#include "formats/Option_type.h"

// Option ids read by other concerns; slot k of the option table holds the option with id k.
enum Option_id : int
{
    kOptDefaultPreset = 4, // "DEFAULT PRESET:" (path, label 1)
    kOptMaskUnusedPanels = 6,
    kOptAutoLightUpPanels = 7,
    kOptFrameDrawMode = 10,
    kOptLfoAhdsrLights = 11,
    kOptBindPitchBend = 12,
    kOptCycleDetection = 19,
    kOptDetectNoteFromName = 20,
    kOptDetectionMode = 21,
    kOptStabilizeAfterImport = 22,
    kOptStabilizeLittleDrifts = 23,
    kOptStabilizeLargeDrifts = 24,
    kOptMaximumPolyphony = 28,
    kOptInterpolateFrames = 29,
    kOptLinearInterpolation = 30,
    kOptTrueLfo = 31,
    kOptOsc1Desync = 32,
    kOptOsc2AnalogDesync = 33,
    kOptOsc3AnalogDesync = 34,
    kOptOsc2AnalogDefectLevel = 35,
    kOptOsc3AnalogDefectLevel = 36,
    kOptPortamentoRelative = 37,
    kOptAhdsrAMinimumTime = 38,
    kOptAhdsrBMinimumTime = 39,
    kOptAhdsrCMinimumTime = 40,
    kOptForceFastestFrameDraw = 41,
    kOptLowHighCabinetMix = 43,
    kOptLowCabinetFrequency = 44,
    kOptHighCabinetFrequency = 45,
    kOptUserPhaserSeparation = 47,
    kOptUserFlangerSeparation = 48,
    kOptUserChorusSeparation = 49,
    kOptUserChorusPhaseInvert = 50,
    kOptUserDelayFilterFrequency = 51,
    kOptUserDelayFilterType = 52,
    kOptUserDelayPreDistortion = 53,
    kOptUserDelayPostGainAttenuation = 54,
    kOptUserDelayLeftShift = 55,
    kOptUserDelayRightShift = 56,
    kOptUpdateAhdsrWhilePlaying = 201,
    kOptSnapOsc1FrameEffect = 202,
    kOptSnapOsc1DrawSize = 203,
    kOptUserDelayTimeSmooth = 204,
    kOptFadeOutSpeed = 205,
    kOptUnison = 209,
    kOptUnisonPhaseLinear = 210,
    kOptUnisonPhaseRandom = 211,
    kOptUnisonPitchLinear = 212,
    kOptUnisonPitchRandom = 213,
    kOptUnisonLevelCompensation = 214,
    kOptPreampLevel = 215,
    kOptPortamentoStaysOnLast = 216,
    kOptMouseInterpolation = 217,
    kOptFrameScreenRefresh = 218,
    kOptGlobalCoarse = 219,
    kOptGlobalFineTune = 220,
    kOptUseCc68Cc69 = 221,
    kOptPitchBendUp = 222,
    kOptPitchBendDown = 223,
    kOptOscSemitonesSnap = 226, // fixed setting: never stored, stays on
    kOptPortamentoBalance = 227,
    kOptSyncFmInterp = 229,
    kOptBackupPresets = 230,     // fixed setting: never stored, stays off
    kOptLoadDefaultPreset = 231, // "LOAD DEFAULT PRESET" (on/off)
    kOptZrv = 232,
    kOptLastLoadedPreset = 233, // "OP_LAST_LOADED_PRESET" (path, label 1)
    kOptPanicOnCc123 = 236,
    kOptShowTips = 238,
    kOptHorizontalKnobMove = 239,
    kOptFilterSnapsHarmonics = 240,
    kOptUseCc64Hold = 241,
    kOptOscStereoSpread = 242,
};

// Sets every one of the 512 slots to the empty record.
void clear_option_slots(Option_type* slots);
// Writes the 49 preset options (scope 1) with their defaults; page positions start at
// `first_position`. Global options are left as they are.
void define_preset_options(Option_type* slots, int first_position);
// Writes the global options (scope 0; two of their section headings carry scope 1) with their
// defaults, page positions from 47, and the two fixed settings 226 and 230 (ids set, not in use).
void define_global_options(Option_type* slots);

// Path options: the path text is label 1; label 0 is "CHOOSE" while the path is empty, otherwise
// the part after the last "/" found at a position from 1 on (empty when there is none). A path
// that is not valid UTF-8 is stored empty.
void set_option_path_text(Option_type& option, const char* path);
