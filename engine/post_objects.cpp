#include "engine/COMMAND_POST.h"
#include "engine/Gyrex_FX_ZS2.h"
#include "engine/send_folder_and_preset_list.h"

namespace
{
// Tables always come from the engine's pool; they go back there with their traces.
template <typename Table> void give_back(void* object)
{
    auto* table = static_cast<Table*>(object);
    table->pool->give(table);
}
} // namespace

void release_post_object(COMMAND_POST* post)
{
    if (post == nullptr || post->object == nullptr) return;
    switch (post->code)
    {
    case 530:
        give_back<KnobBlinkTable>(post->object);
        break;
    case 532:
        give_back<ControlBlinkTable>(post->object);
        break;
    case 534:
        give_back<LightBlinkTable>(post->object);
        break;
    case 546:
        delete static_cast<send_folder_and_preset_list*>(post->object);
        break;
    case 556:
        if (auto* list = static_cast<std::vector<Option_type*>*>(post->object))
        {
            for (Option_type* option : *list)
                delete option;
            delete list;
        }
        break;
    default:
        // Codes that carry no object of the engine's making.
        return;
    }
    post->object = nullptr;
}
