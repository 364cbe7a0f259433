/*
 * Builds one engine, checks that it points at its owner's parameter vector and starts with the
 * 44,100 Hz ratio, then posts a final command just before the scope destroys it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Gyrex_FX_ZS2.h"
#include "tests/support/TestEngineHost.h"
#include "engine/command_codes.h"
#include "tests/support/OwnedEngine.h"
#include "tests/support/Sandbox.h"

namespace
{
TEST(EngineLifecycle, ConstructionFillsTheProcessorsVectorAndDestructionIsClean)
{
    zendra_test::OwnedEngine engine;
    EXPECT_EQ(engine->host_mirror.host_params, &engine.params);
    EXPECT_EQ(engine->import_reference_rate, 44100.0);
    // The initial ratio is exactly what the setter computes for 44,100, so a first call with
    // 44,100 changes nothing.
    EXPECT_EQ(engine->block_state.sample_rate_ratio, 44100.0 * 2.267573696e-5);
    // The rounded reciprocal gives about 0.999999999936, so replacing the product with 1 would
    // break these exact comparisons.
    EXPECT_NE(engine->block_state.sample_rate_ratio, 1.0);
    const double ratio = engine->block_state.sample_rate_ratio;
    engine->Set_Sample_Rate(44100.0);
    EXPECT_EQ(engine->block_state.sample_rate_ratio, ratio);
    engine->POST(true, cmd::KnobValue, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, new char[5](), nullptr);
}
} // namespace
