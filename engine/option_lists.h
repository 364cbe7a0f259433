#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/EngineConstants.h"
#include "formats/Option_type.h"
#include "engine/command_pool.h"

class OptionListPool;

// The option list posted with 556: copies of option slots 0..242, in slot order. It lives in its
// pool's storage; the reader copies what it keeps, and deleting the record (executed or not, on
// whichever thread) hands the list back.
struct OptionList
{
    Option_type options[kListedOptionCount];
    OptionListPool* pool;
    // Labels each entry carries from its last fill; the ones past them are zero.
    uint8_t labels_carried[kListedOptionCount];
};

// Fills `list` with copies of option slots 0..242 of `table`. Only an option's own labels (its
// choices, or a path's name and text) are copied; the table never writes past them, so they
// are zero there as in the list, and each entry equals its slot byte for byte.
void fill_option_list(OptionList& list, const Option_type* table);

// The engine's option lists, allocated with the engine. A list is filled by one copy of the
// option table; taking and giving never allocate and never lock.
class OptionListPool
{
public:
    explicit OptionListPool(size_t lists);
    OptionListPool(const OptionListPool&) = delete;
    OptionListPool& operator=(const OptionListPool&) = delete;

    // A list whose content is the last user's, or null when all are in flight.
    OptionList* take() noexcept;
    void give(OptionList* list) noexcept;

    void count_drop() noexcept { drops.fetch_add(1, std::memory_order_relaxed); }
    uint64_t dropped() const noexcept { return drops.load(std::memory_order_relaxed); }
    bool all_free() const noexcept { return lists.available() == lists.capacity(); }

    FixedSlotPool lists;

private:
    std::atomic<uint64_t> drops{0};
};

// Lists in flight at once. A list is posted by a load, a randomisation or a reset and goes back
// on the editor's next pass (5 ms); one in the ring, one being read and one for the next post
// cover any rate of loads. A refresh that finds none free is posted by a later block, so only
// the newest state is ever sent. About 2.3 MB each.
constexpr size_t kOptionListSets = 3;
