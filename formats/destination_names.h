#pragma once

// Names of the 91 modulation destinations (0 = "NA"), as the engine's value texts and the
// editor's destination boxes show them.
constexpr int kModulationDestinationCount = 91;
extern const char* const kDestinationNames[kModulationDestinationCount];
