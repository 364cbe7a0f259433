#pragma once

#include "engine/Engine_Host.h"

// The processor's side of Engine_Host: framework parameters for the host-parameter records, the
// user's alerts through the message thread, and the data archive embedded in the module.
class Shell_Services final : public Engine_Host
{
public:
    VARN_HOST_PARAM* create_host_param(int index, int kind, float defaultValue) override;
    void set_host_param_notifying_host(VARN_HOST_PARAM& record, float value) override;
    void show_alert(const char* message) override;
    Data_Archive data_archive() const override;
};
