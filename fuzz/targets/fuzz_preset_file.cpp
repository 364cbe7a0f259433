// A preset file (".zdr") of any version the loader accepts, opened as the preset browser opens
// one, then played.
#include "engine/Gyrex_FX_ZS2.h"
#include "fuzz/support/fuzz_engine.h"
#include "fuzz/support/fuzz_target.h"
#include "fuzz/support/fuzz_sandbox.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
std::string preset_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zendra_fuzz::fuzz_engine();
    preset_path = zendra_fuzz::scratch_folder("preset") + "/Fuzzed.zdr";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Gyrex_FX_ZS2& engine = zendra_fuzz::fuzz_engine();
    if (!zendra_fuzz::write_file(preset_path, data, size)) return 0;
    engine.preset_store.RV_Load_Preset_EXEC(preset_path.c_str(), false);
    zendra_fuzz::play_and_check(engine);
    return 0;
}
