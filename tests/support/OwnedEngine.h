#pragma once

#include <memory>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "tests/support/TestEngineHost.h"

namespace zendra_test
{
// A valid record of `code` as the editor sends it (the caller fills its values).
inline COMMAND_POST* editor_record(int code)
{
    auto* p = new COMMAND_POST;
    p->flag = true;
    p->code = code;
    p->valid = true;
    return p;
}

// An engine used on its own, without a processor (the test host serves the archive): its plain
// parameter records are freed when it goes. What it posts stays in its poster until a test
// drains it.
struct OwnedEngine
{
    std::vector<VARN_HOST_PARAM*> params;
    std::unique_ptr<Gyrex_FX_ZS2> engine =
        std::make_unique<Gyrex_FX_ZS2>(&params, nullptr, &zendra_test::engine_host());

    OwnedEngine() = default;
    OwnedEngine(const OwnedEngine&) = delete;
    OwnedEngine& operator=(const OwnedEngine&) = delete;
    ~OwnedEngine()
    {
        engine.reset();
        for (VARN_HOST_PARAM* p : params)
            delete_unregistered_host_param(p);
    }

    Gyrex_FX_ZS2* operator->() { return engine.get(); }
    const Gyrex_FX_ZS2* operator->() const { return engine.get(); }
    Gyrex_FX_ZS2& operator*() { return *engine; }

    // The records posted so far, taken out of the poster (the caller deletes them).
    std::vector<COMMAND_POST*> drain()
    {
        std::vector<COMMAND_POST*> out;
        engine->poster.fill_all_posts(&out);
        return out;
    }
    void discard_posts()
    {
        std::vector<COMMAND_POST*> out = drain();
        delete_all_command_posts(out);
    }
    // Runs `record` (taken over) through the command dispatch; the answers stay in the poster.
    void dispatch(COMMAND_POST* record)
    {
        std::vector<COMMAND_POST*> batch{record};
        engine->COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(&batch);
        delete_all_command_posts(batch);
    }
    // Runs one editor record through the command dispatch and gives what the engine posted in
    // answer (the caller deletes them).
    std::vector<COMMAND_POST*> run_record(int code, int i1 = 0, int i2 = 0, int i3 = 0)
    {
        COMMAND_POST* p = editor_record(code);
        p->i1 = i1;
        p->i2 = i2;
        p->i3 = i3;
        dispatch(p);
        return drain();
    }
};
} // namespace zendra_test
