// An effect-preset file (".mfx", ".dly", ".rvb", ".eff") read as the file thread reads it and
// applied as the engine applies it, then played. The input's length picks which of the four
// kinds of load it is, so every input always makes the same load.
#include "engine/Gyrex_FX_ZS2.h"
#include "formats/effect_preset_file.h"
#include "fuzz/support/fuzz_engine.h"
#include "fuzz/support/fuzz_target.h"
#include "fuzz/support/fuzz_sandbox.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{
std::string effect_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zendra_fuzz::fuzz_engine();
    effect_path = zendra_fuzz::scratch_folder("effect") + "/Fuzzed.eff";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Gyrex_FX_ZS2& engine = zendra_fuzz::fuzz_engine();
    if (!zendra_fuzz::write_file(effect_path, data, size)) return 0;
    auto preset = std::make_unique<Effect_Preset_File>();
    const Effect_Preset_Read result = read_effect_preset_file(effect_path.c_str(), *preset);
    engine.command_core.Apply_Effect_Preset(*preset, static_cast<int>(size % 4), result);
    zendra_fuzz::play_and_check(engine);
    return 0;
}
