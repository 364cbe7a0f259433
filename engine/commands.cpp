#include "engine/Gyrex_FX_ZS2.h"

void Gyrex_FX_ZS2::COMMAND_Process_Messages_ENGINE_POST_To_ENGINE(std::vector<COMMAND_POST*>* batch)
{
    if (batch == nullptr || batch->empty())
        return;
    for (COMMAND_POST* post : *batch)
    {
        if (post == nullptr || !post->valid || post->code < kFirstEngineCode || post->code > kLastEngineCode)
            continue;
        // Handlers by code come with the command core.
    }
}
