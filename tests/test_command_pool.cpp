// The pools command records and their buffers come from: posting never allocates, a record freed
// on any thread goes back to its pool, and a pool that runs dry drops the post and counts it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/COMMAND_POST.h"
#include "engine/command_codes.h"
#include "engine/command_pool.h"
#include "engine/send_folder_and_preset_list.h"
#include "plugin/CommandRing.h"
#include "tests/support/CountingAllocator.h"

namespace
{
TEST(CommandPool, SlotsAreTakenOnceAndOnlyOwnSlotsGoBack)
{
    FixedSlotPool pool(5, 24);
    std::set<void*> taken;
    for (int i = 0; i < 5; ++i)
    {
        void* p = pool.take();
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(pool.owns(p));
        taken.insert(p);
    }
    EXPECT_EQ(taken.size(), 5u);
    EXPECT_EQ(pool.take(), nullptr);
    EXPECT_EQ(pool.available(), 0u);
    int foreign = 0;
    EXPECT_FALSE(pool.give(&foreign));
    EXPECT_FALSE(pool.give(static_cast<char*>(*taken.begin()) + 1)); // inside a slot, not its start
    for (void* p : taken)
        EXPECT_TRUE(pool.give(p));
    EXPECT_EQ(pool.available(), 5u);
}

TEST(CommandPool, ADryPoolDropsAndCountsWithoutTouchingTheHeap)
{
    // 3 records, 2 texts of 16 bytes, one float slot of 4 and one of 8.
    CommandPool pool({3, 2, 16, 1, 4, 1, 8});
    POST_COMMAND poster;
    poster.set_pool(&pool, true);
    const int64_t allocations = zendra_test::allocations_on_this_thread();
    const int64_t frees = zendra_test::frees_on_this_thread();

    // A text longer than the slot is cut before the character that does not fit.
    char* text = poster.new_post_text("abcdefghijklmn\xC3\xA9", 16, 128);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abcdefghijklmn");
    poster.POST(true, cmd::ValueText, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, text, nullptr);
    float* small = poster.new_post_data(4);
    float* large = poster.new_post_data(5);
    EXPECT_TRUE(pool.small_data.owns(small));
    EXPECT_TRUE(pool.large_data.owns(large));
    EXPECT_EQ(poster.new_post_data(4), nullptr); // both float slots in use
    EXPECT_EQ(poster.new_post_data(9), nullptr); // larger than any slot
    poster.POST(true, cmd::FrameView, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, small);
    poster.POST(true, cmd::LfoShape, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, large);
    // No record left: the post is dropped and the text it was given goes back.
    char* orphan = poster.new_post_text("zz", 2, 16);
    ASSERT_NE(orphan, nullptr);
    poster.POST(true, cmd::ValueText, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, orphan, nullptr);

    // A dropped post's heap object goes to the pool's mailbox, to be freed off this thread.
    Post_Object_Mailbox mailbox;
    pool.set_mailbox(&mailbox);
    const int64_t listAllocations = zendra_test::allocations_on_this_thread();
    auto* list = new send_folder_and_preset_list();
    const int64_t listMade = zendra_test::allocations_on_this_thread() - listAllocations;
    poster.POST(true, cmd::PresetListing, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, list, nullptr, nullptr);
    EXPECT_EQ(mailbox.handed_over(), 1u);

    EXPECT_EQ(zendra_test::allocations_on_this_thread() - allocations, listMade);
    EXPECT_EQ(zendra_test::frees_on_this_thread() - frees, 0);
    EXPECT_EQ(mailbox.free_handed_over(free_post_object), 1);
    pool.set_mailbox(nullptr);
    EXPECT_EQ(pool.dropped(), 4u);
    EXPECT_EQ(poster.posts->size(), 3u);
    EXPECT_EQ(pool.texts.available(), 1u);
    EXPECT_EQ(pool.records.available(), 0u);

    // Deleted on another thread, records and buffers return to the pool.
    std::thread([&] { delete_all_command_posts(*poster.posts); }).join();
    EXPECT_TRUE(pool.all_free());
}

TEST(CommandPool, RecordsMadeAndFreedOnSeveralThreadsAllComeBackIntact)
{
    // Two producers post from one pool; two consumers free into it while the producers take.
    CommandPool pool({192, 192, 32, 4, 16, 4, 32});
    constexpr int kProducers = 2;
    constexpr int kPerProducer = 40000;
    std::unique_ptr<CommandRing> rings[kProducers] = {std::make_unique<CommandRing>(), std::make_unique<CommandRing>()};
    std::atomic<int> finished{0};
    std::atomic<int> corrupt{0};
    std::atomic<uint64_t> delivered{0};
    std::vector<std::thread> threads;
    for (int id = 0; id < kProducers; ++id)
    {
        threads.emplace_back(
            [&, id]
            {
                POST_COMMAND poster;
                poster.set_pool(&pool, true);
                const std::string label = "p" + std::to_string(id);
                for (int i = 0; i < kPerProducer; ++i)
                {
                    char* text = poster.new_post_text(label.c_str(), label.size(), 32);
                    if (text != nullptr)
                        poster.POST(true, cmd::KnobValue, i, 0, 0, 0, 0, 0, 0, id, 0, 0, nullptr, text, nullptr);
                    if (poster.posts->size() >= 16 || i == kPerProducer - 1) rings[id]->push(*poster.posts);
                }
                ++finished;
            });
        threads.emplace_back(
            [&, id]
            {
                std::vector<COMMAND_POST*> batch;
                for (;;)
                {
                    const bool last = finished.load() == kProducers;
                    rings[id]->drain(batch);
                    for (COMMAND_POST* p : batch)
                        if (p->i1 != id || p->text == nullptr ||
                            std::strcmp(p->text, ("p" + std::to_string(id)).c_str()) != 0)
                            ++corrupt;
                    delivered += batch.size();
                    delete_all_command_posts(batch);
                    if (last && rings[id]->size() == 0) break;
                    std::this_thread::yield();
                }
            });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(corrupt.load(), 0);
    // Every attempt either arrived or was counted (a text or a record that was not there).
    EXPECT_EQ(delivered.load() + pool.dropped(), static_cast<uint64_t>(kProducers) * kPerProducer);
    EXPECT_GT(delivered.load(), 0u);
    EXPECT_TRUE(pool.all_free());
}

} // namespace
