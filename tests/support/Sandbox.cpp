/*
 * Points HOME at a temporary folder made on first use and deletes the folders when the test
 * program ends. The list of made folders is kept apart from the current home, so teardown also
 * reaches those that fresh_home has replaced.
 */
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace zendra_test
{
namespace
{
std::vector<std::string>& made_homes()
{
    static std::vector<std::string> made;
    return made;
}

std::string make_home()
{
    // mkdtemp overwrites the X's in place, so this must be a writable array; the result points
    // into it and is copied on return.
    char pattern[] = "/tmp/zendra-test-home-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr) throw std::runtime_error("mkdtemp failed");
    std::filesystem::create_directories(std::filesystem::path(dir) / "Music");
    setenv("HOME", dir, 1);
    unsetenv("XDG_MUSIC_DIR");
    made_homes().push_back(dir);
    return dir;
}

std::string& current_home()
{
    static std::string home = make_home();
    return home;
}

class SandboxEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { current_home(); }
    void TearDown() override
    {
        std::error_code ignored;
        for (const std::string& dir : made_homes())
            std::filesystem::remove_all(dir, ignored);
    }
};

// GoogleTest owns the registered environment and deletes it.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new SandboxEnvironment);
} // namespace

const std::string& sandbox_home()
{
    return current_home();
}

std::string fresh_home()
{
    current_home() = make_home();
    return current_home();
}
} // namespace zendra_test
