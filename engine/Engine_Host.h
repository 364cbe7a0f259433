#pragma once

#include <cstddef>

struct VARN_HOST_PARAM;

// What the engine needs of the plug-in framework around it: the parameter objects a host
// automates, a message shown to the user, and the data archive the shell embeds. The processor
// implements it; an engine built without one (tools, tests) has plain parameter records, shows
// nothing and installs an empty data archive.
struct Engine_Host
{
    virtual ~Engine_Host() = default;

    // A new record for host index `index` (0..109) of `kind` (0..17) with its framework
    // parameter; `defaultValue` is the normalised start value of the knob or control it mirrors
    // (NaN for one that mirrors nothing). The engine fills the record's plain fields; the caller
    // owns the record.
    virtual VARN_HOST_PARAM* create_host_param(int index, int kind, float defaultValue) = 0;

    // Sets the framework parameter of `record` to normalised `value` and tells the host (audio or
    // message thread; never blocks).
    virtual void set_host_param_notifying_host(VARN_HOST_PARAM& record, float value) = 0;

    // Shows `message` to the user on the message thread, later; callable from any thread.
    virtual void show_alert(const char* message) = 0;

    // The embedded data archive (a zip): its bytes live as long as the program.
    struct Data_Archive
    {
        const void* data = nullptr;
        size_t size = 0;
    };
    virtual Data_Archive data_archive() const = 0;
};
