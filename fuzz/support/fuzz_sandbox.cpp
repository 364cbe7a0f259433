/*
 * Gives a fuzz target a private home and scratch folders, writes its inputs to disk and stops the
 * process on a finding. The first call to sandbox_home picks or makes the home and points HOME at
 * it; scratch_folder goes through the same call, so either may come first.
 */
#include "fuzz/support/fuzz_sandbox.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace zendra_fuzz
{
namespace
{
// Stays empty when ZENDRA_FUZZ_HOME is used, so the exit handler deletes only a folder made here.
std::string made_home;

void remove_made_home()
{
    std::error_code ignored;
    if (!made_home.empty()) std::filesystem::remove_all(made_home, ignored);
}

std::string make_home()
{
    std::string home;
    if (const char* given = std::getenv("ZENDRA_FUZZ_HOME"); given != nullptr && given[0] != 0)
        home = given;
    else
    {
        char pattern[] = "/tmp/zendra-fuzz-home-XXXXXX";
        const char* dir = mkdtemp(pattern);
        if (dir == nullptr) throw std::runtime_error("mkdtemp failed");
        home = dir;
        made_home = home;
        std::atexit(remove_made_home);
    }
    std::filesystem::create_directories(std::filesystem::path(home) / "Music");
    setenv("HOME", home.c_str(), 1);
    // Either variable could lead a folder lookup past the new HOME.
    unsetenv("XDG_MUSIC_DIR");
    unsetenv("XDG_CONFIG_HOME");
    return home;
}
} // namespace

const std::string& sandbox_home()
{
    static const std::string home = make_home();
    return home;
}

std::string scratch_folder(const char* name)
{
    const std::filesystem::path folder = std::filesystem::path(sandbox_home()) / "scratch" / name;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    return folder.string();
}

bool write_file(const std::string& path, const uint8_t* bytes, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = size == 0 || std::fwrite(bytes, 1, size, file) == size;
    // The file is closed even after a short write, and closing can itself fail while flushing
    // buffered bytes.
    return std::fclose(file) == 0 && written;
}

void finding(const char* what)
{
    std::fprintf(stderr, "\n==FINDING== %s\n", what);
    std::fflush(stderr);
    std::abort();
}
} // namespace zendra_fuzz
