#pragma once

// What every benchmark may share without a processor: a sandboxed HOME for the engine's data
// folder, and the heap's size for counters that show an allocation in a measured path.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zendra_bench
{
// The engine writes its data folder under HOME; the benchmarks keep it in a temporary folder
// (with an empty Music/), removed again when the object goes.
class Bench_Home
{
public:
    Bench_Home()
    {
        char pattern[] = "/tmp/zendra-bench-home-XXXXXX";
        if (const char* dir = mkdtemp(pattern))
        {
            path = dir;
            std::filesystem::create_directories(std::filesystem::path(path) / "Music");
            setenv("HOME", dir, 1);
            unsetenv("XDG_MUSIC_DIR");
        }
    }
    ~Bench_Home()
    {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    Bench_Home(const Bench_Home&) = delete;
    Bench_Home& operator=(const Bench_Home&) = delete;

    std::string path;
};

// Bytes in use on the heap (glibc 2.33 and later; 0 elsewhere).
inline double heap_bytes()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 mi = mallinfo2();
    return double(mi.uordblks + mi.hblkhd);
#else
    return 0.0;
#endif
}
} // namespace zendra_bench
