#pragma once

#include <atomic>

#include "engine/Engine_Host.h"

namespace zendra_test
{
// The shell's part for an engine used on its own: plain parameter records (the engine fills
// them; nothing is pushed to a host), alerts counted instead of shown, and the embedded archive.
struct TestEngineHost final : Engine_Host
{
    VARN_HOST_PARAM* create_host_param(int index, int kind, float defaultValue) override;
    void set_host_param_notifying_host(VARN_HOST_PARAM& record, float value) override;
    void show_alert(const char* message) override;
    Data_Archive data_archive() const override;

    std::atomic<int> alerts{0};
};

// The one host every engine of a test process is built with.
TestEngineHost& engine_host();
} // namespace zendra_test
