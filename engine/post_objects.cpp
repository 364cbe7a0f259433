#include "engine/COMMAND_POST.h"
#include "engine/Gyrex_FX_ZS2.h"
#include "engine/send_folder_and_preset_list.h"

namespace
{
template <std::size_t N> void delete_blink_table(Gyrex_FX_ZS2::Blink_Table<N>* table)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        delete[] table->trace[i];
        delete[] table->letters[i];
    }
    delete table;
}
} // namespace

void release_post_object(COMMAND_POST* post)
{
    if (post == nullptr || post->object == nullptr) return;
    switch (post->code)
    {
    case 530:
        delete_blink_table(static_cast<Gyrex_FX_ZS2::Blink_Table<kKnobCount>*>(post->object));
        break;
    case 532:
        delete_blink_table(static_cast<Gyrex_FX_ZS2::Blink_Table<kControlCount>*>(post->object));
        break;
    case 534:
        delete static_cast<Gyrex_FX_ZS2::Light_Blink_Table*>(post->object);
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
