// The executor's modulation marks (blink tables, traces, letters) and who frees what an engine
// record carries: every buffer and object comes back exactly once, whether the record reached
// the editor or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/blink_tables.h"
#include "engine/command_codes.h"
#include "engine/command_pool.h"
#include "engine/option_lists.h"
#include "engine/send_folder_and_preset_list.h"
#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/FRAME_NUMBER.h"
#include "gui/components/INFO_BARRE.h"
#include "gui/components/KNOB.h"
#include "gui/components/LFO_Graphic_Visualizer.h"
#include "gui/components/LFO_SCREEN.h"
#include "gui/components/MIDI_SCREEN.h"
#include "gui/components/OC_LFO_LIGHT.h"
#include "gui/components/OC_SEL.h"
#include "tests/support/EditorRecords.h"

using zendra_test::heap_text;
using zendra_test::Record_Batch;

namespace
{
// A cleared table of `pool` (pool tables keep what their last user left).
template <typename Table> Table* clean(Table* table)
{
    // The link to the owning pool is stored inside the table, so it is saved before the assignment
    // below resets every field and written back afterwards. Without it a cleared table would no
    // longer know its pool.
    BlinkTablePool* owner = table->pool;
    *table = Table{};
    table->pool = owner;
    return table;
}

// Each entry encodes its own index as i / 1000, so a value read later tells which entry was used:
// 0.5 means entry 500. The tail runs up to 1.023 at entry 1023, which lets a test see whether a
// shown value is limited to 1.
float* ramp_trace(BlinkTablePool& pool)
{
    float* trace = pool.take_trace();
    for (int i = 0; i < 1024; ++i)
        trace[i] = static_cast<float>(i) / 1000.0f; // entries past 1000 exceed 1
    return trace;
}

class EditorMarks : public zendra_test::Quiet_Window_Test
{
protected:
    // Tables and traces come from this pool and tests ask all_free() after posting, so one that
    // the executor keeps or forgets makes the test fail.
    BlinkTablePool blink_pool{2};

    // Hands the records straight to the executor, with no queue or timer in between, so their
    // effect on the window can be checked as soon as this returns.
    void run(Record_Batch& batch) { window->COMMAND_execute_GUI_POST(&batch.posts); }

    // One single-element refresh (531, 533, 535): blink, modulated, kind, level, letters, trace.
    void run_single(int code, int index, int blink, int modulated, int kind, float level, const char* letters,
                    float* trace)
    {
        Record_Batch batch;
        auto& r = batch.add(code);
        r.index = index;
        r.i1 = blink;
        r.i2 = modulated;
        r.i3 = kind;
        r.f1 = level;
        // The text is a heap copy because the record carries its buffer away; a literal could not
        // be freed. Null letters leave the record without a text.
        if (letters != nullptr) r.text = heap_text(letters);
        r.data = trace;
        run(batch);
    }

    // Posts a whole table in one record. The executor must null the record's object once it has
    // dealt with the table, otherwise deleting the record later would give the same table back
    // twice.
    void post_table(int code, void* table)
    {
        Record_Batch batch;
        batch.add(code).object = table;
        run(batch);
        EXPECT_EQ(batch.posts[0]->object, nullptr);
    }
};

TEST_F(EditorMarks, KnobTableSetsBlinkStateOverlaysAndTraceValues)
{
    window->trace_follow = true;
    // Knobs 3 and 2 start in the state opposite to the expected one, hovered and with a visible
    // overlay. Their unmodulated entries below then prove that the table clears old marks, not
    // merely that it leaves unmarked knobs alone.
    window->knob_component[3]->drop_hover = true;
    window->knob_overlay[2]->setVisible(true);
    KnobBlinkTable* t = clean(blink_pool.take_knob_table());
    struct Entry
    {
        int knob, blinking, modulated, kind;
        double position;
        bool trace;
    };
    // The positions cover both ends and the middle: 0 stays at entry 0, 2000 is limited to the
    // last entry 1023, and 501 lands on entry 500, one below the given position. Knob 5 is
    // modulated but has no trace, so on this page it gets no overlay.
    const Entry entries[] = {{0, 1, 1, 1, 0.0, true},   {1, 1, 1, 0, 2000.0, true}, {4, 1, 1, 1, 501.0, true},
                             {2, 0, 0, -1, 0.0, false}, {3, 0, 0, -1, 0.0, false},  {5, 1, 1, 1, 10.0, false}};
    for (const Entry& e : entries)
    {
        t->blinking[e.knob] = e.blinking;
        t->modulated[e.knob] = e.modulated;
        t->kind[e.knob] = e.kind;
        t->level[e.knob] = 0.375f;
        t->position[e.knob] = e.position;
        if (e.trace) t->trace[e.knob] = ramp_trace(blink_pool);
        std::snprintf(t->letter_text[e.knob], kBlinkLetterBytes, "AB");
        // The letters point into the table's own storage. The overlay has to copy them before the
        // table returns to its pool, which is why "AB" is read back only after all_free() has been
        // checked.
        t->letters[e.knob] = t->letter_text[e.knob];
    }
    post_table(cmd::KnobBlinkTable, t);
    EXPECT_TRUE(blink_pool.all_free()); // table and traces back at once

    struct Expect
    {
        int knob;
        bool overlay;
        int position;
        bool shown;
        float trace_value;
    };
    // Knob 1 ends on entry 1023, whose trace holds 1.023, yet the knob shows 1.0: the shown value
    // is limited to 1.
    const Expect expected[] = {{0, true, 0, true, 0.0f},   {1, true, 1023, true, 1.0f}, {4, true, 500, true, 0.5f},
                               {2, false, 0, false, 0.0f}, {3, false, 0, false, 0.0f},  {5, false, 0, false, 0.0f}};
    for (const Expect& x : expected)
    {
        SCOPED_TRACE(x.knob);
        KNOB& knob = *window->knob_component[x.knob];
        LFO_Graphic_Visualizer& overlay = *window->knob_overlay[x.knob];
        EXPECT_EQ(overlay.isVisible(), x.overlay);
        EXPECT_EQ(knob.trace_value_shown, x.shown);
        if (x.shown) EXPECT_FLOAT_EQ(knob.trace_value, x.trace_value);
        if (x.overlay)
        {
            EXPECT_EQ(overlay.position, x.position);
            EXPECT_STREQ(overlay.letters.get(), "AB");
            ASSERT_NE(overlay.trace, nullptr);
            // The overlay keeps the trace as it was sent, so entry 1023 still reads 1.023 here
            // although the knob's own value was limited. The pool's trace is already back, so this
            // reads the overlay's copy.
            EXPECT_FLOAT_EQ(overlay.trace[x.position], static_cast<float>(x.position) / 1000.0f);
        }
    }
    EXPECT_TRUE(window->knob_component[0]->blinking);
    EXPECT_FLOAT_EQ(window->knob_component[0]->blink_level, 0.375f);
    EXPECT_EQ(window->knob_component[1]->drag_kind, 0);
    EXPECT_FALSE(window->knob_component[3]->drop_hover);

    // On the MIDI-learn page a modulated knob without a trace still shows its letters.
    window->shown_page = 3;
    run_single(cmd::KnobBlink, 5, 1, 1, 2, 0.0f, "CC", nullptr);
    EXPECT_TRUE(window->knob_overlay[5]->isVisible());
    EXPECT_STREQ(window->knob_overlay[5]->letters.get(), "CC");
    // Knob 5 never received a trace, neither in the table nor in this record, so its overlay must
    // draw letters without assuming that one exists.
    EXPECT_EQ(window->knob_overlay[5]->trace, nullptr);
    EXPECT_EQ(window->knob_overlay[5]->kind, 2);
}

TEST_F(EditorMarks, ControlsShowTheTraceValueAndTakeTheirOwnBack)
{
    window->trace_follow = true;
    OC_SEL& shape = *window->oc_selector[12];
    // This is the selector's own value. While the trace is followed, value shows the trace and
    // saved_value keeps 0.25, so that the selector can return to it when the modulation ends.
    shape.value = 0.25f;
    ControlBlinkTable* t = clean(blink_pool.take_control_table());
    t->modulated[12] = 1;
    t->blinking[12] = 1;
    // Position 801 reads entry 800 of the ramp, which gives the 0.8 expected below.
    t->position[12] = 801.0;
    t->trace[12] = ramp_trace(blink_pool);
    t->modulated[35] = 1; // the OSC 2 waveform lights stand for control 35
    t->blinking[35] = 1;
    t->level[35] = 0.5f;
    t->kind[35] = 1;
    // Control 27 is modulated without blinking. Its mark is looked for on frame_number, which must
    // show it even though the blinking flag is 0.
    t->modulated[27] = 1;
    t->blinking[27] = 0;
    window->frame_number->drop_hover = true;
    post_table(cmd::ControlBlinkTable, t);
    EXPECT_TRUE(blink_pool.all_free());

    EXPECT_TRUE(shape.modulated);
    EXPECT_TRUE(shape.trace_value_shown);
    EXPECT_FLOAT_EQ(shape.value, 0.8f);
    EXPECT_FLOAT_EQ(shape.saved_value, 0.25f);
    EXPECT_TRUE(window->oc_overlay[12]->isVisible());
    // One entry, control 35, drives lights 8 to 12 together, all with its level 0.5. Light 13 is
    // the first one past the group and must stay unmarked.
    for (int l = 8; l <= 12; ++l)
    {
        EXPECT_TRUE(window->light_component[l]->marked) << l;
        EXPECT_FLOAT_EQ(window->light_component[l]->blink_phase, 0.5f) << l;
    }
    EXPECT_FALSE(window->light_component[13]->marked);
    EXPECT_TRUE(window->frame_number->modulated_mark);
    EXPECT_FALSE(window->frame_number->drop_hover);

    // The modulation stops: the selector shows its own value again and the overlay goes.
    run_single(cmd::ControlBlink, 12, 0, 0, 0, 0.0f, nullptr, new float[1024]());
    // The record that ends the modulation carries a trace full of zeros. Were it still followed,
    // the selector would show 0 instead of its own 0.25.
    EXPECT_FALSE(shape.trace_value_shown);
    EXPECT_FLOAT_EQ(shape.value, 0.25f);
    EXPECT_FALSE(window->oc_overlay[12]->isVisible());
}

// The same table is posted with destination_drag off and then on. Without a drag the lights show
// no mark, level or kind, whatever the table says.
TEST_F(EditorMarks, LightsShowMarksOnlyWhileSomethingIsDragged)
{
    for (bool dragging : {false, true})
    {
        SCOPED_TRACE(dragging);
        window->destination_drag = dragging;
        window->light_component[2]->hovered = true;
        LightBlinkTable* t = clean(blink_pool.take_light_table());
        std::fill(std::begin(t->blinking), std::end(t->blinking), 1);
        std::fill(std::begin(t->level), std::end(t->level), 0.75f);
        std::fill(std::begin(t->kind), std::end(t->kind), 1);
        // Light 2 is the single exception in a table full of ones. During a drag it stays unmarked
        // but still takes level 0.75 and kind 1, so only the mark depends on the blinking entry.
        t->blinking[2] = 0;
        post_table(cmd::LightBlinkTable, t);
        EXPECT_TRUE(blink_pool.all_free());
        for (int l = 0; l < 23; ++l)
        {
            EXPECT_EQ(window->light_component[l]->marked, dragging && l != 2) << l;
            EXPECT_FLOAT_EQ(window->light_component[l]->blink_phase, dragging ? 0.75f : 0.0f) << l;
            EXPECT_EQ(window->light_component[l]->drag_kind, dragging ? 1 : 0) << l;
        }
        // The hover flag goes in both passes, so clearing it does not depend on a drag.
        EXPECT_FALSE(window->light_component[2]->hovered);

        // A single record follows the same rule as the table: kind 8 replaces the table's kind 1
        // during a drag, and is ignored without one.
        run_single(cmd::LightBlink, 4, 1, 0, 8, 0.5f, nullptr, nullptr);
        EXPECT_EQ(window->light_component[4]->marked, dragging);
        EXPECT_EQ(window->light_component[4]->drag_kind, dragging ? 8 : 0);
    }
}

// Posts, through a pooled poster as the engine does, one record of every code that carries a
// text, a float buffer or an object.
void post_everything(POST_COMMAND& poster, BlinkTablePool& blink, OptionListPool& options, bool with_learn_object)
{
    // Texts and float buffers are requested from the poster rather than allocated here, so they
    // belong to whatever pool it was given and count in that pool's all_free().
    const auto text = [&poster](const char* s, size_t bytes) { return poster.new_post_text(s, std::strlen(s), bytes); };
    const auto data = [&poster](size_t n)
    {
        float* d = poster.new_post_data(n);
        std::fill(d, d + n, 0.25f);
        return d;
    };
    const auto post = [&poster](int code, int index, int i1, int i2, void* object, char* t, float* d)
    { poster.POST(true, code, index, 0, 0, 0, 0.5f, 0, 0, i1, i2, 1, object, t, d); };

    post(cmd::ValueText, 0, 0, 0, nullptr, text("50 %", 256), nullptr);
    post(cmd::LfoSnapshot, 0, 0, 0, nullptr, nullptr, nullptr);
    post(cmd::LfoShape, 0, 1, 0, nullptr, nullptr, data(1024));
    // This record nests ownership: the table holds a pooled trace of its own, and both must go
    // back. The letters pointer only refers to text inside the table and must not be freed
    // separately.
    KnobBlinkTable* knobs = clean(blink.take_knob_table());
    knobs->modulated[3] = 1;
    knobs->trace[3] = blink.take_trace();
    knobs->letters[3] = knobs->letter_text[3];
    post(cmd::KnobBlinkTable, 0, 0, 0, knobs, nullptr, nullptr);
    post(cmd::KnobBlink, 7, 1, 1, nullptr, text("B", 256), data(1024));
    ControlBlinkTable* controls = clean(blink.take_control_table());
    controls->modulated[12] = 1;
    controls->trace[12] = blink.take_trace();
    post(cmd::ControlBlinkTable, 0, 0, 0, controls, nullptr, nullptr);
    post(cmd::ControlBlink, 12, 1, 1, nullptr, text("C", 256), data(1024));
    post(cmd::ControlBlink, 40, 1, 1, nullptr, text("D", 256), data(1024)); // no selector, no stand-in
    post(cmd::LightBlinkTable, 0, 0, 0, clean(blink.take_light_table()), nullptr, nullptr);
    post(cmd::FrameView, 0, 0, 1, nullptr, nullptr, data(298));
    post(cmd::EffectPresetsFolder, 0, 0, 0, nullptr, text("/nowhere/fx/", 512), nullptr);
    post(cmd::MoviesFolder, 0, 0, 0, nullptr, text("/nowhere/movies/", 512), nullptr);
    post(cmd::OptionPathText, 0, 0, 0, nullptr, text("/nowhere/option", 512), nullptr);
    post(cmd::PresetsFolder, 0, 0, 0, nullptr, text("/nowhere/presets/", 512), nullptr);
    // The listing is made with new, not taken from a pool, so no all_free() check covers it. In
    // the pass with an editor, the null object checked after execution shows that it was taken
    // over.
    auto* lists = new send_folder_and_preset_list();
    lists->preset_names->push_back("Pad");
    lists->preset_index = 0;
    post(cmd::PresetListing, 0, 0, 0, lists, text("Pad", 256), nullptr);
    post(cmd::PresetListing, 0, 0, 0, nullptr, text("Lost", 256), nullptr); // no list: text stays
    post(cmd::PresetLoaded, 0, 0, 0, nullptr, text("Pad", 256), nullptr);
    OptionList* list = options.take();
    // The 512 source options sit in a temporary vector that dies at the end of this statement, so
    // nothing in the filled list may still point into it.
    fill_option_list(*list, std::vector<Option_type>(512).data());
    post(cmd::OptionList, 0, 243, 0, list, nullptr, nullptr);
    // The object slot carries a second text here, not a table. The executor turns it into the
    // upper range text "99 %"; the pass without an editor leaves the slot null.
    post(cmd::MidiLearnScreen, 0, 1, 5, with_learn_object ? text("99 %", 256) : nullptr, text("1 %", 256), nullptr);
    post(cmd::StartWorker, 0, 3, 0, nullptr, nullptr, nullptr);
}

TEST_F(EditorMarks, EveryCarriedBufferAndObjectIsFreedOnceWithOrWithoutAnEditor)
{
    // The pools are declared before the poster and so destroyed after it, which keeps them alive
    // for as long as it can hold records with their buffers.
    CommandPool pool({64, 32, 512, 16, 320, 16, 1024});
    OptionListPool option_pool(2);
    POST_COMMAND poster;
    poster.set_pool(&pool);
    window->services.make_worker = nullptr; // the job is dropped

    post_everything(poster, blink_pool, option_pool, true);
    std::vector<COMMAND_POST*> executed;
    // This takes the queued records away from the poster, so the second half of the test starts
    // with only its own records in the queue.
    poster.fill_all_posts(&executed);
    window->COMMAND_execute_GUI_POST(&executed);
    for (COMMAND_POST* p : executed)
        EXPECT_EQ(p->object, nullptr) << p->code;
    // Deleting comes after executing. The executor has already nulled each object it consumed, so
    // this step releases the records and whatever buffers they still carry, and nothing twice.
    delete_all_command_posts(executed);
    EXPECT_TRUE(pool.all_free());
    EXPECT_TRUE(blink_pool.all_free());
    EXPECT_TRUE(option_pool.all_free());
    // What the children kept is their own copy.
    EXPECT_STREQ(window->info_bar->info_text.get(), "50 %");
    EXPECT_STREQ(window->info_bar->preset_name.get(), "Pad");
    EXPECT_STREQ(window->save_folder_path, "/nowhere/fx/");
    EXPECT_STREQ(window->midi_screen->range_high_text.get(), "99 %");
    EXPECT_NE(window->lfo_screen->shape, nullptr);

    // The same records reaching no editor.
    post_everything(poster, blink_pool, option_pool, false);
    // No executor has run on these records, so deletion alone must find what each one carries,
    // including the trace nested in a blink table, and return it to the right pool.
    delete_all_command_posts(*poster.posts);
    EXPECT_TRUE(pool.all_free());
    EXPECT_TRUE(blink_pool.all_free());
    EXPECT_TRUE(option_pool.all_free());
}
} // namespace
