/*
 * Keeps a fixed set of option lists and fills one from the option table without allocating. The
 * constructor builds every list in the pool's slots; take hands one out with its old content,
 * fill_option_list overwrites it, and give returns it. labels_carried must be updated with each
 * fill, as the next fill relies on it to erase old labels.
 */
#include "engine/option_lists.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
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
    // All slots are taken before any is given back, since a slot returned inside the loop would be
    // taken again and the loop would not end.
    while (void* slot = lists.take())
    {
        auto* list = new (slot) OptionList;
        list->pool = this;
        std::memset(list->labels_carried, 0, sizeof list->labels_carried);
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

namespace
{
int own_labels(const Option_type& option)
{
    const int paths = option.kind == kOptionPath || option.kind == kOptionPath2 ? 2 : 0;
    return std::min(kOptionLabelCount, std::max(static_cast<int>(option.label_count), paths));
}
} // namespace

void fill_option_list(OptionList& list, const Option_type* table)
{
    constexpr size_t kHead = offsetof(Option_type, labels);
    constexpr size_t kTail = offsetof(Option_type, label_count);
    for (int i = 0; i < kListedOptionCount; ++i)
    {
        const Option_type& from = table[i];
        Option_type& to = list.options[i];
        const int own = own_labels(from);
        const int before = list.labels_carried[i];
        auto* out = reinterpret_cast<unsigned char*>(&to);
        const auto* in = reinterpret_cast<const unsigned char*>(&from);
        std::memcpy(out, in, kHead);
        std::memcpy(to.labels, from.labels, static_cast<size_t>(own) * kOptionLabelSize);
        // Clears only labels left by the last fill: going from 5 labels to 2 zeroes entries 2 to
        // 4.
        if (before > own) std::memset(to.labels[own], 0, static_cast<size_t>(before - own) * kOptionLabelSize);
        std::memcpy(out + kTail, in + kTail, sizeof(Option_type) - kTail);
        list.labels_carried[i] = static_cast<uint8_t>(own);
    }
}
