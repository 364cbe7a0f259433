#pragma once

#include <gtest/gtest.h>

#include "tests/support/ProcessorHarness.h"

namespace zendra_test
{
// A test that drives one processor through its harness: `e` is the processor's engine, and the
// panel writes go through the harness as the editor's would.
struct HarnessTest : ::testing::Test
{
    ProcessorHarness h;
    Gyrex_FX_ZS2& e = h.engine();

    void set_control(int c, float v) { h.set_control(c, v); }
    void set_knob(int k, float v) { h.set_knob(k, v); }
};
} // namespace zendra_test
