#pragma once

// Counts the file formats and the host-parameter table fix; the engine, the processor and the
// editor size their tables by them too.
constexpr int kHostParamCount = 110;
constexpr int kOptionSlotCount = 512;
constexpr int kListedOptionCount = 243;
