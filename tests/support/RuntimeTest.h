#pragma once

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "tests/support/Sandbox.h"

namespace zendra_test
{
// A test that builds its own processors: the sandboxed HOME, and a JUCE runtime for the message
// thread, timers and the file thread they start.
struct RuntimeTest : ::testing::Test
{
    void SetUp() override { sandbox_home(); }
    juce::ScopedJuceInitialiser_GUI juce_runtime;
};
} // namespace zendra_test
