#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "tests/support/OwnedEngine.h"

namespace zendra_test
{
// One engine for a whole suite, built in the sandboxed HOME. Used on its own, without a
// processor, so its parameter records are freed with their unregistered framework parameters.
class SharedEngineSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    static Gyrex_FX_ZS2* engine;

private:
    static OwnedEngine* owned;
};

// Control values that select LFO rate bucket 0..43 and LFO shape slot 0..17 (mid-step).
inline float rate_control(int bucket)
{
    return (static_cast<float>(bucket) + 0.5f) / 44.0f;
}
inline float shape_control(int slot)
{
    return (static_cast<float>(slot) + 0.5f) / 18.0f;
}

// A neutral modulation surface: 44,100 Hz, 120 BPM in 4/4, no pending posts, every LFO and
// envelope send knob centred and no send routed.
void neutral_modulation_surface(Gyrex_FX_ZS2& g);
} // namespace zendra_test
