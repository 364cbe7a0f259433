/*
 * Builds one engine before a suite's first test and destroys it after the last, and can put an
 * engine into a known modulation state between tests.
 */
#include "tests/support/SharedEngine.h"

#include "tests/support/Sandbox.h"

namespace zendra_test
{
Gyrex_FX_ZS2* SharedEngineSuite::engine = nullptr;
OwnedEngine* SharedEngineSuite::owned = nullptr;

void SharedEngineSuite::SetUpTestSuite()
{
    sandbox_home();
    owned = new OwnedEngine;
    // Borrowed from the owner, so teardown clears it before the owner is deleted and no dangling
    // pointer stays behind.
    engine = owned->engine.get();
}

void SharedEngineSuite::TearDownTestSuite()
{
    engine = nullptr;
    delete owned;
    owned = nullptr;
}

void neutral_modulation_surface(Gyrex_FX_ZS2& g)
{
    delete_all_command_posts(*g.poster.posts);
    g.Set_Sample_Rate(44100.0);
    g.block_state.host_tempo = 120.0;
    g.block_state.time_signature_ratio = 1.0;
    for (int k = 0; k < 24; ++k)
        g.host_mirror.knob_value[k] = 0.5f;
    for (auto& row : g.tables.lfo_send_destination)
        for (int32_t& d : row)
            d = 0;
    for (auto& row : g.tables.envelope_send_destination)
        for (int32_t& d : row)
            d = 0;
}
} // namespace zendra_test
