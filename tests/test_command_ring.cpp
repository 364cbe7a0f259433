/*
 * Checks that command records pass from a poster through the lock-step of push and drain to their
 * receiver in order, and that a record dropped on the way is still freed. The earlier tests drive
 * the poster, the ring and the overflow rule on their own with hand-made records; the later ones
 * run the engine-side and editor-side passes of a real processor. Ownership goes with the pointer:
 * a push empties the vector it is given, and whoever drains must delete what came out. Tests
 * therefore number records through `index`, compare the order on arrival and then delete them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "engine/COMMAND_POST.h"
#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "gui/Zendra_Synth_GUI.h"
#include "plugin/CommandRing.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/RuntimeTest.h"
#include "tests/support/Sandbox.h"

namespace
{
// Records whose buffers are watched: the counters tell how often a text was freed, which under
// AddressSanitizer also catches a double free or a leak.
COMMAND_POST* make_post(int code, int index = 0)
{
    auto* p = new COMMAND_POST;
    p->code = code;
    p->valid = true;
    p->index = index;
    // Both buffers come straight from the heap, so deleting the record has to release three
    // allocations.
    p->text = new char[8];
    std::strcpy(p->text, "abc");
    p->data = new float[4]();
    return p;
}

std::vector<int> indices_of(const std::vector<COMMAND_POST*>& v)
{
    std::vector<int> out;
    for (auto* p : v)
        out.push_back(p->index);
    return out;
}

TEST(Poster, PostAndFillKeepOrderAndMoveOnlyPumpCodes)
{
    POST_COMMAND poster;
    std::vector<COMMAND_POST*> destination;
    poster.fill_all_posts(&destination);
    EXPECT_TRUE(destination.empty());

    // A record already waiting in the destination shows that a fill appends behind what is there:
    // 99 stays in front.
    destination.push_back(make_post(cmd::FrameView, 99));
    // A local's address serves as the object, so deleting a KnobValue record must leave its object
    // pointer alone.
    int object = 7;
    poster.POST(true, cmd::KnobValue, 1, 1.5, 2.5, 3.5, 0.1f, 0.2f, 0.3f, 4, 5, 6, &object, nullptr, nullptr);
    poster.POST(true, cmd::SendActive, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    poster.POST(true, cmd::KnobValue, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    poster.POST(true, 700, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr); // outside 501..655

    COMMAND_POST* first = (*poster.posts)[0];
    EXPECT_TRUE(first->flag && first->valid);
    EXPECT_EQ(first->d2, 2.5);
    EXPECT_EQ(first->f3, 0.3f);
    EXPECT_EQ(first->i1, 4);
    EXPECT_EQ(first->object, &object);
    // The fill below empties the poster without passing this record on. This pointer is then the
    // only way left to reach it, hence the separate delete at the end.
    COMMAND_POST* stray = (*poster.posts)[3];

    poster.fill_all_posts(&destination);
    EXPECT_EQ(indices_of(destination), (std::vector<int>{99, 1, 2, 3}));
    EXPECT_TRUE(poster.posts->empty());
    delete_command_post(stray);
    delete_all_command_posts(destination);
}

TEST(CommandRing, KeepsOrderAcrossTheCounterWrapAndPast2To32)
{
    // Twenty records are pushed from each start. From 32768 * 3 - 5 they cross a multiple of 32768
    // after five records, from 2^32 - 3 they cross 2^32 after three, and from 2^64 - 11 the
    // counter itself wraps to 0 after eleven. Size and order must hold in all of them, so the fill
    // level has to come from a difference that survives the wrap.
    for (uint64_t start : {uint64_t{0}, uint64_t{32768 * 3 - 5}, (uint64_t{1} << 32) - 3, ~uint64_t{0} - 10})
    {
        auto ring = std::make_unique<CommandRing>();
        ring->reset_counters_for_test(start);
        std::vector<COMMAND_POST*> in, out;
        for (int i = 0; i < 20; ++i)
            in.push_back(make_post(cmd::KnobValue, i));
        ring->push(in);
        EXPECT_TRUE(in.empty());
        EXPECT_EQ(ring->size(), 20u);
        ring->drain(out);
        EXPECT_EQ(ring->size(), 0u);
        std::vector<int> expected;
        for (int i = 0; i < 20; ++i)
            expected.push_back(i);
        EXPECT_EQ(indices_of(out), expected) << "start " << start;
        delete_all_command_posts(out);
    }
}

TEST(CommandRing, RecordsThatDoNotFitAreDeletedByTheProducer)
{
    auto ring = std::make_unique<CommandRing>();
    std::vector<COMMAND_POST*> in, out;
    for (uint64_t i = 0; i < CommandRing::kSlots - 10; ++i)
        in.push_back(make_post(cmd::KnobValue, static_cast<int>(i)));
    ring->push(in);
    // Free room 10, 15 to push: the first 10 go in, the other 5 are deleted.
    for (int i = 0; i < 15; ++i)
        in.push_back(make_post(cmd::ControlValue, 100000 + i));
    ring->push(in);
    EXPECT_TRUE(in.empty());
    EXPECT_EQ(ring->size(), CommandRing::kSlots);
    // A full ring: everything pushed is deleted, the contents stay.
    in.push_back(make_post(cmd::SendDestination, -1));
    ring->push(in);
    EXPECT_EQ(ring->size(), CommandRing::kSlots);

    ring->drain(out);
    ASSERT_EQ(out.size(), CommandRing::kSlots);
    // The oldest record is still in front: a full ring refuses new records instead of overwriting
    // old ones. The last one accepted is 100009, as 100000 to 100009 took the ten free slots.
    EXPECT_EQ(out.front()->index, 0);
    EXPECT_EQ(out.back()->index, 100009);
    delete_all_command_posts(out);
}

TEST(CommandRing, OverflowRuleDiscardsTheFirst16383)
{
    struct Case
    {
        size_t drained;
        size_t executed;
        int first_kept;
    };
    // The rule starts above 16384 records. At exactly 16384 nothing is discarded; at 16385 indices
    // 0 to 16382 go and only 16383 and 16384 remain; at 20000 the same 16383 go and 3617 remain.
    for (const Case& c : {Case{16384, 16384, 0}, Case{16385, 2, 16383}, Case{20000, 20000 - 16383, 16383}})
    {
        std::vector<COMMAND_POST*> batch, parking;
        for (size_t i = 0; i < c.drained; ++i)
            batch.push_back(make_post(cmd::KnobValue, static_cast<int>(i)));
        apply_overflow_rule(batch, parking);
        EXPECT_EQ(batch.size(), c.executed);
        EXPECT_EQ(batch.front()->index, c.first_kept);
        EXPECT_EQ(batch.back()->index, static_cast<int>(c.drained - 1));
        // Discarded records are not parked either, and the test deletes only the batch, so the
        // rule itself has to free them.
        EXPECT_TRUE(parking.empty());
        delete_all_command_posts(batch);
    }
}

TEST(CommandRing, TwoThreadsDeliverEveryRecordOnceInOrder)
{
    auto ring = std::make_unique<CommandRing>();
    constexpr int total = 200000;
    std::atomic<bool> done{false};
    std::thread producer(
        [&]
        {
            std::vector<COMMAND_POST*> chunk;
            int next = 0;
            while (next < total)
            {
                // Push only what surely fits, so nothing is dropped and the count can be checked.
                const int room = static_cast<int>(CommandRing::kSlots - ring->size());
                // The room can only grow after it is read, because this thread is the sole
                // producer and the other side only drains. A full ring gives n = 0, and the
                // producer then yields until there is space.
                const int n = std::min({room, 300, total - next});
                for (int i = 0; i < n; ++i)
                    chunk.push_back(make_post(cmd::KnobPress, next++));
                ring->push(chunk);
                if (n == 0) std::this_thread::yield();
            }
            // Set only after the last push, so a consumer that sees it knows that no further
            // record will enter the ring.
            done = true;
        });
    int expected = 0;
    bool in_order = true;
    std::vector<COMMAND_POST*> batch;
    while (expected < total)
    {
        ring->drain(batch);
        for (COMMAND_POST* p : batch)
        {
            // Stays false after the first record out of place, so one check after the join covers
            // the whole run.
            in_order = in_order && p->index == expected;
            ++expected;
        }
        delete_all_command_posts(batch);
        // Ends the loop if records were lost, so that the count below fails instead of the test
        // hanging. `done` must be read before the size: the other way round, the last push could
        // land between the two reads and be missed.
        if (batch.empty() && done && ring->size() == 0) break;
    }
    producer.join();
    EXPECT_TRUE(in_order);
    EXPECT_EQ(expected, total);
}

using PumpTest = zendra_test::RuntimeTest;

TEST_F(PumpTest, WithoutAnEditorTheEnginesPostsAreDeletedAtTheNextBlock)
{
    ZendraSynthAudioProcessor p;
    p.engine->POST(true, cmd::KnobValue, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, nullptr, new char[4](), new float[8]());
    p.POST(true, cmd::PresetLoaded, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, new char[256](), nullptr);
    // The first argument makes the pass delete outgoing records instead of pushing them, as there
    // is no editor to drain the ring. The checks below cover the ring as well as the queues, so
    // records merely moved elsewhere would be noticed.
    p.COMMAND_RING_Main_POST_Routine_ENGINE(true, false);
    EXPECT_EQ(p.engine_to_editor_ring.size(), 0u);
    EXPECT_TRUE(p.engine->poster.posts->empty());
    EXPECT_TRUE(p.posts->empty());
    EXPECT_TRUE(p.outgoing->empty());
}

TEST_F(PumpTest, EditorRecordsReachTheEngineAndItsPostsLeaveInTheSamePass)
{
    ZendraSynthAudioProcessor p;
    delete_all_command_posts(*p.engine->poster.posts); // what the engine posted while it was built
    // The ring does not filter by code: the record with 700 takes a slot like the other one,
    // whereas a poster's fill would leave it behind.
    std::vector<COMMAND_POST*> from_editor{make_post(cmd::KnobPress, 3), make_post(700, 4), nullptr};
    from_editor[1]->valid = true;
    p.editor_to_engine_ring.push(from_editor);
    EXPECT_EQ(p.editor_to_engine_ring.size(), 2u); // the null entry is not pushed
    // Without dropping, what the engine posts is pushed at once behind what the processor posted.
    p.POST(true, cmd::FrameBackground, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    p.engine->POST(true, cmd::KnobValue, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    // One pass does both directions: it drains and executes the editor's records, leaving the
    // batch empty, and pushes the waiting posts and the new answers.
    p.COMMAND_RING_Main_POST_Routine_ENGINE(false, false);
    EXPECT_EQ(p.editor_to_engine_ring.size(), 0u);
    EXPECT_TRUE(p.batch->empty());
    std::vector<COMMAND_POST*> received;
    p.engine_to_editor_ring.drain(received);
    // The processor's and the engine's earlier posts lead; the 565 handler's answers follow.
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(received[0]->index, 1);
    EXPECT_EQ(received[1]->index, 2);
    EXPECT_EQ(received[2]->code, cmd::ValueText);
    delete_all_command_posts(received);
}

TEST_F(PumpTest, NewEditorReceivesPendingPostsAtOnceAndClosingDropsItsOwn)
{
    ZendraSynthAudioProcessor p;
    delete_all_command_posts(*p.engine->poster.posts); // what the engine posted while it was built
    // Left over from a closing editor: pushed ahead of the state posts of the new one.
    p.outgoing->push_back(make_post(cmd::LightLevel, 11));
    p.engine->POST(true, cmd::KnobValue, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(p.createEditor());
        auto* e = dynamic_cast<ZendraSynthAudioProcessorEditor*>(editor.get());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getWidth(), 850);
        EXPECT_EQ(e->getHeight(), 558);
        ASSERT_NE(e->root(), nullptr);
        // The leftovers arrive first, then the engine's state for the new editor.
        const Executed_Codes& codes = e->root()->executed_codes;
        // Building the editor has already executed these records; no pass was called here. The
        // count is asserted first because the next check reads the first three entries.
        ASSERT_GE(codes.arrived(), 3);
        EXPECT_EQ((std::vector<int>{codes.in_order(0), codes.in_order(1), codes.in_order(2)}),
                  (std::vector<int>{cmd::LightLevel, cmd::KnobValue, cmd::EffectPresetsFolder}));

        // An editor-side pass forwards the editor's own posts to the engine.
        e->POST(true, cmd::ImportSoundFile, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
        // The pass returns true when it ran and false while processing is suspended. No
        // engine-side pass runs in this test, so the forwarded record stays in the ring and can be
        // counted.
        EXPECT_TRUE(e->COMMAND_RING_Main_POST_Routine_GUI());
        EXPECT_EQ(p.editor_to_engine_ring.size(), 1u);

        // Suspended: the pass does nothing.
        p.suspendProcessing(true);
        e->POST(true, cmd::KnobPress, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
        EXPECT_FALSE(e->COMMAND_RING_Main_POST_Routine_GUI());
        EXPECT_EQ(p.editor_to_engine_ring.size(), 1u);
        p.suspendProcessing(false);
        // Closing now drops the editor's pending post (never sent to the engine).
    }
    // Still the ImportSoundFile record alone: the KnobPress posted during suspension was never
    // pushed, and destroying the editor did not push it either.
    EXPECT_EQ(p.editor_to_engine_ring.size(), 1u);
}

TEST_F(PumpTest, DestroyingTheProcessorFreesEveryQueuedRecord)
{
    // Under AddressSanitizer a leak or a double free here fails the run.
    auto p = std::make_unique<ZendraSynthAudioProcessor>();
    std::vector<COMMAND_POST*> v{make_post(cmd::KnobValue), make_post(cmd::ControlValue)};
    p->engine_to_editor_ring.push(v);
    // Reusing the vector loses no pointers, because the push above emptied it and the ring now
    // owns those records.
    v = {make_post(cmd::KnobPress), make_post(566)};
    p->editor_to_engine_ring.push(v);
    // Together with the two rings, the next lines put a record into each queue the processor
    // holds: outgoing, batch, parking and its own posts. A new queue needs an entry here, or a
    // leak in it goes unnoticed.
    p->outgoing->push_back(make_post(cmd::FrameView));
    p->batch->push_back(make_post(cmd::KnobPress));
    p->parking->push_back(make_post(cmd::KnobPress));
    p->POST(true, cmd::FrameBackground, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, new char[3](), new float[3]());
    p.reset();
    SUCCEED();
}
} // namespace
