#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Every fuzz target runs with HOME at a folder of its own that holds an empty "Music" folder, so
// the data folder, the option file and whatever a reader writes never reach the user's files.
// The folder is ZENDRA_FUZZ_HOME when that is set (the runner gives each target one), otherwise a
// new folder under /tmp that is removed at exit.
namespace zendra_fuzz
{
// Sets HOME on the first call; call it from LLVMFuzzerInitialize, before anything reads HOME.
const std::string& sandbox_home();
// A folder of the sandbox for one target's scratch files, created empty.
std::string scratch_folder(const char* name);
// Writes `size` bytes to `path` (replacing it); false when the file could not be written whole.
bool write_file(const std::string& path, const uint8_t* bytes, size_t size);
// Stops the process with a message: a finding the sanitizers would not see (an escape from the
// scratch folder, output that is not a number). libFuzzer keeps the input that caused it.
[[noreturn]] void finding(const char* what);
} // namespace zendra_fuzz
