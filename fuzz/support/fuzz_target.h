#pragma once

#include <cstddef>
#include <cstdint>

// The two entry points libFuzzer calls in every target: once before the first input, then once
// per input (0 keeps an input that found something new; -1 sets it aside).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
