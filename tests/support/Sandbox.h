#pragma once

#include <string>

// Every test process runs with HOME pointed at a fresh temporary folder that holds an empty
// "Music" folder, so the data folder, the option file and presets never touch the real user's.
namespace zendra_test
{
// The sandboxed HOME of this process.
const std::string& sandbox_home();
// Points HOME at a new empty folder (with Music/) and returns it; for tests that need a first start.
std::string fresh_home();
} // namespace zendra_test
