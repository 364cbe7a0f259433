// "option.sys" as the engine reads it at start and after a folder change, then a note played
// with the options it set. Each input starts from the default options.
#include "engine/Gyrex_FX_ZS2.h"
#include "formats/option_file_format.h"
#include "fuzz/support/fuzz_engine.h"
#include "fuzz/support/fuzz_target.h"
#include "fuzz/support/fuzz_sandbox.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
std::vector<Option_file_record> default_records(kOptionFileRecordCount);
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Gyrex_FX_ZS2& engine = zendra_fuzz::fuzz_engine();
    build_option_file_records(engine.settings.options, default_records.data());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Gyrex_FX_ZS2& engine = zendra_fuzz::fuzz_engine();
    engine.settings.Apply_Global_Option_Records(default_records.data());
    if (!zendra_fuzz::write_file(engine.data_folder.option_file_path, data, size)) return 0;
    engine.settings.Read_Global_Option_File();
    zendra_fuzz::play_and_check(engine);
    return 0;
}
