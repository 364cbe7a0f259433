#include "engine/option_lists.h"

#include <new>
#include <type_traits>
#include <vector>

static_assert(std::is_trivially_copyable<Option_type>::value, "a list is filled with one copy of the table");
static_assert(std::is_trivially_destructible<OptionList>::value, "lists die with the slab");

OptionListPool::OptionListPool(size_t count) : lists(count, sizeof(OptionList))
{
    // Every list is built once here; take() hands it out as it stands.
    std::vector<OptionList*> built;
    built.reserve(count);
    while (void* slot = lists.take())
    {
        auto* list = new (slot) OptionList;
        list->pool = this;
        built.push_back(list);
    }
    for (OptionList* list : built)
        lists.give(list);
}

OptionList* OptionListPool::take() noexcept
{
    return static_cast<OptionList*>(lists.take());
}

void OptionListPool::give(OptionList* list) noexcept
{
    if (list != nullptr) lists.give(list);
}
