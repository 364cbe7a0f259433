#include "tests/support/SharedEngine.h"

#include "tests/support/Sandbox.h"
#include "tests/support/TestEngineHost.h"

namespace zendra_test
{
Gyrex_FX_ZS2* SharedEngineSuite::engine = nullptr;
std::vector<VARN_HOST_PARAM*> SharedEngineSuite::params;

void SharedEngineSuite::SetUpTestSuite()
{
    sandbox_home();
    engine = new Gyrex_FX_ZS2(&params, nullptr, &zendra_test::engine_host());
}

void SharedEngineSuite::TearDownTestSuite()
{
    delete engine;
    engine = nullptr;
    for (VARN_HOST_PARAM* p : params)
        delete_unregistered_host_param(p);
    params.clear();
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
