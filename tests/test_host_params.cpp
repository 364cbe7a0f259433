/*
 * Checks the 110 host parameters in both directions between the audio framework and the engine. A
 * host move enters through my_setParameter_from_HOST, lands in the knob or control arrays and may
 * leave posts for the editor. An engine move leaves through
 * HOST_PARAM_update_parameter_value_from_engine, reaches the framework parameter and is remembered
 * in host_param_last_value. Each fixture test gets a fresh processor, an emptied post queue and a
 * recorder that hears nothing until listen() is called. Values are normalised to 0..1 unless a
 * test converts them to plain units.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "formats/host_param_table.h"
#include "plugin/PluginProcessor.h"
#include "plugin/host_parameters.h"
#include "tests/support/Sandbox.h"

namespace
{
// Indices that hold a place in the host's list but drive neither a knob nor a control. The push
// counts further down subtract this set, so a change here changes them too.
const std::set<int> kReserved = {6, 7, 13, 14, 20, 21, 27, 28, 34, 35, 36};

// Counts the host-visible notifications of every registered parameter.
struct Recorder : juce::AudioProcessorParameter::Listener
{
    // Index and normalised value, in order of arrival. The framework calls listeners
    // synchronously, so a test can read this right after a push.
    std::vector<std::pair<int, float>> changes;
    int gestures = 0;
    void parameterValueChanged(int index, float value) override { changes.emplace_back(index, value); }
    // Begins and ends both count, so zero means that no gesture was even opened.
    void parameterGestureChanged(int, bool) override { ++gestures; }
};

// Owns the processor and borrows its engine. The recorder is declared last and so destroyed first,
// while the parameters still exist.
class HostParams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zendra_test::sandbox_home();
        processor = std::make_unique<ZendraSynthAudioProcessor>();
        engine = processor->engine;
        // Drops whatever construction left in the queue, so that the tests can count posts from
        // zero.
        clear_posts();
    }
    // The parameters keep raw pointers to the recorder, so it must be taken off before the members
    // are destroyed. Removing a listener that was not added does nothing, which covers the tests
    // that skip listen().
    void TearDown() override
    {
        for (auto* p : processor->getParameters())
            p->removeListener(&recorder);
    }

    // Kept out of SetUp so that the pushes made during construction are not recorded.
    void listen()
    {
        for (auto* p : processor->getParameters())
            p->addListener(&recorder);
    }
    void clear_posts() { delete_all_command_posts(*engine->poster.posts); }
    std::vector<COMMAND_POST*>& posts() { return *engine->poster.posts; }
    // The framework's array returns null for an index outside it, so a wrong index shows up as a
    // null pointer.
    juce::AudioProcessorParameter* param(int index) { return processor->getParameters()[index]; }

    std::unique_ptr<ZendraSynthAudioProcessor> processor;
    Gyrex_FX_ZS2* engine = nullptr;
    Recorder recorder;
};

TEST_F(HostParams, RegistersTheHundredAndTenRecordsInIndexOrder)
{
    // Fatal checks, because the loop below indexes both lists without testing their size.
    ASSERT_EQ(processor->host_params->size(), 110u);
    ASSERT_EQ(processor->getParameters().size(), 110);
    for (int i = 0; i < 110; ++i)
    {
        VARN_HOST_PARAM* record = (*processor->host_params)[static_cast<size_t>(i)];
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->index, i);
        EXPECT_EQ(record->in_use, 1);
        EXPECT_FALSE(record->in_gesture);
        const Framework_Host_Param& framework = framework_record(*record);
        // Together with the next two checks: a record has either a choice or a float parameter,
        // is_choice tells which, and the third kind stays unused.
        EXPECT_EQ(framework.other_param, nullptr);
        EXPECT_EQ(record->is_choice == 1, framework.choice_param != nullptr);
        EXPECT_EQ(record->is_choice == 0, framework.float_param != nullptr);
        EXPECT_EQ(framework.parameter(), param(i));
        // The engine's own view of the parameter (default, read-back) is the framework's.
        EXPECT_EQ(record->default_value, param(i)->getDefaultValue()) << i;
        if (framework.float_param != nullptr)
        {
            const auto& range = framework.float_param->getNormalisableRange();
            // Compared exactly, not within a tolerance: the block compares read-back values, so
            // one differing bit would look like a move by the host.
            for (float v : {0.0f, 0.1234567f, 0.5f, 0.987654f, 1.0f})
                EXPECT_EQ(host_param_float_read_back(engine->host_mirror.host_param_kind[i], v),
                          range.convertTo0to1(range.convertFrom0to1(v)))
                    << i << " at " << v;
        }
        EXPECT_EQ(param(i)->getParameterIndex(), i);
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(param(i));
        ASSERT_NE(withId, nullptr);
        // The identifier joins index and short name, for example "89_k_CUTOFF__". Saved host
        // automation refers to such identifiers, so a renamed or moved entry would lose its link.
        EXPECT_EQ(withId->getParameterID(), juce::String(i) + "_k_" + host_param_name(i) + "__");
        EXPECT_EQ(withId->getName(100), host_param_name(i));
    }
    // One past the end and one before the start both give null.
    EXPECT_EQ(engine->host_mirror.get_host_Parameter(110), nullptr);
    EXPECT_EQ(engine->host_mirror.get_host_Parameter(-1), nullptr);
}

TEST_F(HostParams, RepresentativeEntriesHaveTheirKindRangeDefaultAndText)
{
    // Defaults are the plain values of the mirrored knobs' and controls' start values; "Master
    // Level" starts at 0.5 of its skewed range.
    const float kLevelAtHalf = -1001.0f + 1001.0f * std::pow(0.5f, 1.0f / 115.0f);
    struct Case
    {
        int index;
        const char* name;
        int steps; // 0: continuous
        const char* label;
        float plain_start, plain_end, plain_default;
        float text_at; // normalised value whose text is checked
        const char* text;
    };
    // The framework reports this large default count for a parameter without steps; the table
    // writes it as 0.
    const int continuous = juce::AudioProcessor::getDefaultNumParameterSteps();
    // Plain values follow from start + v * (end - start): "LFO Speeder" at 0.5 is 100 + 0.5 * 3200
    // = 1700. Stepped ranges count both ends, so -36..36 has 73 steps. "Pitch Bend" is continuous
    // but prints whole numbers: 0.6 gives 7.2, shown as "7".
    const Case cases[] = {
        {0, "LFO Speeder", 0, "%", 100, 3300, 100, 0.5f, "1700.0000000"},
        {1, "LFO A Rate", 44, "", 0, 43, 32, 1.0f, "32 BARS"},
        {2, "LFO A Shape", 18, "", 0, 17, 0, 1.0f, "NOTE SEQ."},
        {3, "LFO A Send 1", 0, "%", -100, 100, 0, 0.0f, "-100.0000000"},
        {6, "LFO A Reserved1", 0, "%", 0, 100, 50, 0.5f, "50.0000000"},
        {38, "OSC 1 Coarse", 73, "", -36, 36, 0, 0.0f, "-36"},
        {39, "OSC 1 Fine", 101, "", -50, 50, 0, 0.75f, "25"},
        {41, "OSC 1 Start", 0, "%", 0, 100, 0, 1.0f, "100.0000000"},
        {48, "OSC 1 Draw On", 2, "", 0, 1, 0, 0.0f, "OFF"},
        {53, "OSC 2 WaveForm", 5, "", 0, 4, 0, 0.5f, "SQUARE"},
        {60, "Env.A Attack", 0, "ms", 0, 16000, 0, 1.0f, "16000.0000000"},
        {87, "Sync Type", 9, "", 0, 8, 0, 1.0f, "OSC1 RM OSC2,OSC2 RM OSC3"},
        {89, "CUTOFF", 0, "Hz", 20, 20000, 20000, 0.0f, "20.0000000"},
        {91, "Filt. Type", 3, "", 0, 2, 0, 1.0f, "HPF"},
        {94, "Delay Type", 8, "", 0, 7, 0, 1.0f, "User Delay (See Options)"},
        {98, "M.FX Type", 24, "", 0, 23, 0, 0.5f, "FLANGER 5"},
        {104, "Effects Dry/Wet", 0, "%", 0, 100, 50, 0.0f, "0.0000000"},
        {106, "Pitch Bend", 0, "", -36, 36, 0, 0.6f, "7"},
        {107, "Master Level", 0, "dB", -1001, 0, kLevelAtHalf, 1.0f, "0.0000000"},
        {108, "Master Mono", 2, "", 0, 1, 0, 1.0f, "ON"},
        {109, "Master Legato", 2, "", 0, 1, 0, 0.0f, "OFF"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(param(c.index));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getName(100), c.name);
        EXPECT_EQ(p->getNumSteps(), c.steps == 0 ? continuous : c.steps);
        EXPECT_EQ(p->isDiscrete(), c.steps != 0);
        EXPECT_EQ(p->getLabel(), c.label);
        EXPECT_EQ(p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ(range.start, c.plain_start);
        EXPECT_FLOAT_EQ(range.end, c.plain_end);
        // getDefaultValue is normalised, so it is converted before it is compared with the plain
        // default.
        EXPECT_FLOAT_EQ(p->convertFrom0to1(p->getDefaultValue()), c.plain_default);
        EXPECT_EQ(p->getText(c.text_at, 128), c.text);
    }
    // The level range's skew of 115 puts most of the travel near 0 dB.
    auto* level = dynamic_cast<juce::RangedAudioParameter*>(param(107));
    EXPECT_FLOAT_EQ(level->getNormalisableRange().skew, 115.0f);
    // Half travel is about -6 dB here; a linear range would give -500.5.
    EXPECT_GT(level->convertFrom0to1(0.5f), -10.0f);
    // Choice defaults are the item nearest the control's start value (rate step 32 of 44).
    EXPECT_EQ((*processor->host_params)[108]->choice_count, 2);
    // The record's own count must equal the step count the framework reports for the same index,
    // 24 in the table above.
    EXPECT_EQ((*processor->host_params)[98]->choice_count, 24);
    EXPECT_EQ(param(98)->getText(param(98)->getDefaultValue(), 128), "PHASER 1");
    EXPECT_EQ(param(1)->getText(param(1)->getDefaultValue(), 128), "1 BAR");
}

TEST(HostParamTable, ValueToUnitTruncatesTowardZero)
{
    // Every converter in the table must obey the same rules, whatever parameter it serves.
    for (const auto& f : valueToUNIT)
    {
        EXPECT_EQ(f(12.9f, 2), "12");
        EXPECT_EQ(f(-0.5f, 100), "0");
        // The second argument is a length, yet "-12" comes back whole for 1, and "50" below for 0:
        // it does not cut the text.
        EXPECT_EQ(f(-12.7f, 1), "-12");
        EXPECT_EQ(f(50.0f, 0), "50");
        // Converting NaN or an out-of-range float straight to int is undefined in C++, so both
        // need a defined result: "0" for NaN and the largest int for 1e20.
        EXPECT_EQ(f(std::numeric_limits<float>::quiet_NaN(), 8), "0");
        EXPECT_EQ(f(1e20f, 8), "2147483647");
    }
}

TEST(HostParamTable, NameTablesAndIdentifiers)
{
    // Two separate name tables: the same index can read differently in each, and the identifiers
    // use the short one.
    EXPECT_STREQ(host_param_display_name(89), "Cutoff Frequency");
    EXPECT_STREQ(host_param_short_name(89), "CUTOFF");
    EXPECT_STREQ(host_param_display_name(6), "");
    EXPECT_STREQ(host_param_short_name(6), "RESERVED");
    // Index 36 is reserved too, but its short name is empty where index 6 has "RESERVED".
    EXPECT_STREQ(host_param_short_name(36), "");
    EXPECT_STREQ(host_param_display_name(108), "MONO");
    // Out-of-range indices give an empty string, not null, so callers can use the result directly.
    EXPECT_STREQ(host_param_display_name(110), "");
    EXPECT_STREQ(host_param_short_name(-1), "");
    EXPECT_EQ(host_param_identifier(104), "104_k_Effects Dry/Wet__");
    EXPECT_EQ(host_param_identifier(0), "0_k_LFO Speeder__");
}

TEST_F(HostParams, MapsRouteEveryKnobOnceAndReservedNowhere)
{
    std::set<int> knobs;
    for (int i = 0; i < 110; ++i)
    {
        SCOPED_TRACE(i);
        // Class 0 routes to a knob, 1 to a control and 2 nowhere; -1 in either map means no
        // target.
        const int cls = engine->host_mirror.host_param_class[i];
        const int k = engine->host_mirror.host_to_knob[i];
        const int c = engine->host_mirror.host_to_control[i];
        if (kReserved.count(i))
        {
            EXPECT_EQ(cls, 2);
            EXPECT_EQ(k, -1);
            EXPECT_EQ(c, -1);
        }
        else if (cls == 0 && k >= 0)
        {
            // The insert fails if an earlier index already claimed this knob. The next check makes
            // knob_to_host the exact inverse, which pushes from a knob rely on to find their
            // parameter.
            EXPECT_TRUE(knobs.insert(k).second);
            EXPECT_EQ(engine->host_mirror.knob_to_host[k], i);
        }
        else if (cls == 1)
        {
            EXPECT_GE(c, 0);
            EXPECT_LT(c, 56);
            EXPECT_EQ(k, -1);
        }
    }
    // 76 different knobs, each reached from exactly one host index.
    EXPECT_EQ(knobs.size(), 76u);
    // The pen position parameters are knob-class parameters without a knob.
    for (int i : {46, 47})
    {
        EXPECT_EQ(engine->host_mirror.host_param_class[i], 0);
        EXPECT_EQ(engine->host_mirror.host_to_knob[i], -1);
    }
    // Their values come from controls, although their class says knob. Code that branches on the
    // class alone would use -1 as a knob index here.
    EXPECT_EQ(engine->host_mirror.host_to_control[46], 30);
    EXPECT_EQ(engine->host_mirror.host_to_control[47], 31);
    // Choices backed by knobs.
    EXPECT_EQ(engine->host_mirror.host_to_knob[87], 56);
    EXPECT_EQ(engine->host_mirror.host_to_knob[94], 62);
    EXPECT_EQ(engine->host_mirror.host_to_knob[98], 66);
}

TEST_F(HostParams, HostChangesReachTheEngineWithTheirEchoesAndNeverGoBack)
{
    listen();
    // Index 3, "LFO A Send 1", is knob 0. A known start value lets the test check knob_previous,
    // and a nonzero destination makes the send count as active.
    engine->host_mirror.knob_value[0] = 0.5f;
    engine->host_mirror.Send_Destination(0) = 7;
    // The framework's own value, which must stay as it is: the call below informs the engine only.
    const float before = param(3)->getValue();

    // Knob 0 belongs to LFO 0, so with that LFO shown the move posts the send light first and then
    // the knob value.
    engine->command_core.shown_lfo = 0;
    engine->host_mirror.my_setParameter_from_HOST(3, 0.7f);
    EXPECT_FLOAT_EQ(engine->host_mirror.knob_value[0], 0.7f);
    EXPECT_FLOAT_EQ(engine->host_mirror.knob_previous[0], 0.5f);
    ASSERT_EQ(posts().size(), 2u);
    EXPECT_EQ(posts()[0]->code, cmd::SendActive);
    EXPECT_EQ(posts()[0]->index, 0);
    EXPECT_EQ(posts()[0]->i2, 1);
    EXPECT_EQ(posts()[1]->code, cmd::KnobValue);
    EXPECT_EQ(posts()[1]->index, 0);
    EXPECT_FLOAT_EQ(posts()[1]->f1, 0.7f);
    EXPECT_EQ(posts()[1]->i1, 0);
    EXPECT_EQ(engine->host_mirror.last_host_index, 3);
    EXPECT_FLOAT_EQ(engine->host_mirror.last_host_value, 0.7f);
    EXPECT_EQ(param(3)->getValue(), before);
    clear_posts();

    // Another LFO shown: only the knob's echo.
    engine->command_core.shown_lfo = 1;
    engine->host_mirror.my_setParameter_from_HOST(3, 0.6f);
    ASSERT_EQ(posts().size(), 1u);
    EXPECT_EQ(posts()[0]->code, cmd::KnobValue);
    clear_posts();

    // An envelope send of the shown envelope lights slot 3..5; without a destination it stays dark.
    engine->command_core.shown_envelope = 0;
    engine->host_mirror.my_setParameter_from_HOST(67, 0.2f); // "Env.A Send 2" = knob 16
    ASSERT_EQ(posts().size(), 2u);
    EXPECT_EQ(posts()[0]->code, cmd::SendActive);
    // Envelope slots start at 3, so the second send is 3 + 1 = 4; i2 carries the lit state, 0 here
    // because no destination is set.
    EXPECT_EQ(posts()[0]->index, 4);
    EXPECT_EQ(posts()[0]->i2, 0);
    clear_posts();

    // An other control the editor shows: stored with its previous value and posted.
    engine->host_mirror.control_value[50] = 0.0f;
    // Index 91, "Filt. Type", is backed by control 50.
    engine->host_mirror.my_setParameter_from_HOST(91, 1.0f);
    EXPECT_EQ(engine->host_mirror.control_value[50], 1.0f);
    EXPECT_EQ(engine->host_mirror.control_previous[50], 0.0f);
    ASSERT_EQ(posts().size(), 1u);
    EXPECT_EQ(posts()[0]->code, cmd::ControlValue);
    EXPECT_EQ(posts()[0]->index, 50);
    clear_posts();
    // One the editor does not map is stored without a post.
    engine->host_mirror.my_setParameter_from_HOST(108, 1.0f);
    EXPECT_EQ(engine->host_mirror.control_value[54], 1.0f);
    EXPECT_TRUE(posts().empty());

    // Reserved and pen-position parameters change nothing but are remembered as the last move.
    float knobs[76];
    // A copy of all the knobs, to prove after the loop that none of them moved.
    std::copy(std::begin(engine->host_mirror.knob_value), std::end(engine->host_mirror.knob_value), knobs);
    for (int i : {6, 36, 46, 47})
    {
        engine->host_mirror.my_setParameter_from_HOST(i, 0.9f);
        EXPECT_TRUE(posts().empty());
        EXPECT_EQ(engine->host_mirror.last_host_index, i);
        EXPECT_FLOAT_EQ(engine->host_mirror.last_host_value, 0.9f);
    }
    EXPECT_TRUE(std::equal(std::begin(knobs), std::end(knobs), std::begin(engine->host_mirror.knob_value)));
    // Out-of-range indices are dropped before anything is remembered, so the last index is still
    // 47 from the loop.
    engine->host_mirror.my_setParameter_from_HOST(110, 0.5f);
    engine->host_mirror.my_setParameter_from_HOST(-1, 0.5f);
    EXPECT_EQ(engine->host_mirror.last_host_index, 47);

    // The recorder has listened since the start, so this covers every host move above. A push back
    // would let host and engine answer each other.
    EXPECT_TRUE(recorder.changes.empty()) << "a host change must not be pushed back";
}

TEST_F(HostParams, EnginePushesReachTheHostClampedAndWithoutGesture)
{
    listen();
    // Going through set_knob tests the whole path: the knob is stored, the host is told once and
    // the editor gets a post.
    engine->host_mirror.set_knob(true, 58, 0.25f); // CUTOFF
    EXPECT_FLOAT_EQ(param(89)->getValue(), 0.25f);
    EXPECT_FLOAT_EQ(engine->host_mirror.host_param_last_value[89], param(89)->getValue());
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].first, 89);
    EXPECT_EQ(recorder.gestures, 0);
    ASSERT_FALSE(posts().empty());
    // Only the last post is checked, so others may come before it.
    EXPECT_EQ(posts().back()->code, cmd::KnobValue);
    EXPECT_EQ(posts().back()->index, 58);

    struct Case
    {
        int index;
        // Points into the live engine's arrays. The test writes the value directly, so nothing is
        // pushed before the call under test.
        float* engine_value;
        float value;
        float host; // normalised value the host holds afterwards
        float last; // host_param_last_value afterwards
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN falls back to the parameter's default instead of being clamped. Choices snap to the
    // nearest step: 0.3 of three items is 0.3 * 2 = 0.6, so step 1, or 0.5; 0.08 of nine is 0.08 *
    // 8 = 0.64, so step 1, or 0.125.
    const Case cases[] = {
        {89, &engine->host_mirror.knob_value[58], 1.7f, 1.0f, 1.0f},
        {89, &engine->host_mirror.knob_value[58], -0.2f, 0.0f, 0.0f},
        {89, &engine->host_mirror.knob_value[58], nan, 1.0f, 1.0f},        // the default: CUTOFF's start value
        {108, &engine->host_mirror.control_value[54], nan, 0.0f, 0.0f},    // the default "OFF"
        {39, &engine->host_mirror.control_value[25], 0.25f, 0.25f, 0.25f}, // fine pitch from a control
        {42, &engine->host_mirror.control_value[28], 0.75f, 0.75f, 0.75f},
        {87, &engine->host_mirror.knob_value[56], 1.0f, 1.0f, 1.0f}, // knob-backed choices
        {94, &engine->host_mirror.knob_value[62], 0.0f, 0.0f, 0.0f},
        {98, &engine->host_mirror.knob_value[66], 1.0f, 1.0f, 1.0f},
        // A choice keeps only its steps: the engine takes the nearest one at once, as the host
        // rounds it, so nothing comes back as a host change.
        {91, &engine->host_mirror.control_value[50], 0.3f, 0.5f, 0.5f},
        {87, &engine->host_mirror.knob_value[56], 0.08f, 0.125f, 0.125f},
        {48, &engine->host_mirror.control_value[32], 0.7f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        *c.engine_value = c.value;
        engine->host_mirror.HOST_PARAM_update_parameter_value_from_engine((*processor->host_params)[c.index], c.index);
        EXPECT_FLOAT_EQ(param(c.index)->getValue(), c.host);
        EXPECT_FLOAT_EQ(engine->host_mirror.host_param_last_value[c.index], c.last);
        // Kinds below 8 are the choices. For these the rounded value is also written back into the
        // engine, so both sides hold the same step.
        if (engine->host_mirror.host_param_kind[c.index] < 8)
        {
            EXPECT_FLOAT_EQ(*c.engine_value, c.last) << "a choice plays what the host holds";
        }
    }

    // Parameters that mirror nothing toward the host are never pushed.
    for (int i : {6, 36, 44, 46, 47})
    {
        // The remembered value must survive the call, whatever it was before.
        const float last = engine->host_mirror.host_param_last_value[i];
        engine->host_mirror.HOST_PARAM_update_parameter_value_from_engine((*processor->host_params)[i], i);
        EXPECT_EQ(engine->host_mirror.host_param_last_value[i], last);
    }
    // A null record and an index past the end must both simply return; getting through the calls
    // is the check.
    engine->host_mirror.HOST_PARAM_update_parameter_value_from_engine(nullptr, 89);
    engine->host_mirror.HOST_PARAM_update_parameter_value_from_engine((*processor->host_params)[89], 110);
}

TEST_F(HostParams, APushedValueReadsBackAsRememberedSoTheBlockSeesNoChange)
{
    // What the block compares: a float's normalised read-back, a choice's step.
    for (int i = 0; i < 110; ++i)
    {
        const int k = engine->host_mirror.host_to_knob[i];
        // Choices are left out because they snap to a step and would not keep the pushed value.
        if (k < 0 || engine->host_mirror.host_param_kind[i] < 8) continue;
        SCOPED_TRACE(i);
        for (float v : {0.0f, 0.1234567f, 0.5008f, 0.7f, 0.999f, 1.0f})
        {
            engine->host_mirror.knob_value[k] = v;
            engine->host_mirror.HOST_PARAM_update_parameter_value_from_engine((*processor->host_params)[i], i);
            // The stepped pitches too: a value between their steps comes back as pushed.
            EXPECT_EQ(param(i)->getValue(), engine->host_mirror.host_param_last_value[i]);
            // The trip through the plain range, above all the skewed level range, costs some
            // precision. The knob itself keeps the exact value, so it may differ slightly from the
            // remembered one; that is why the read-back is what gets remembered.
            EXPECT_NEAR(param(i)->getValue(), v, 1e-4f);
            EXPECT_EQ(engine->host_mirror.knob_value[k], v);
        }
    }
}

TEST_F(HostParams, AfterALoadEveryMirroredValueIsPushed)
{
    // Construction pushed everything except the parameters that push nothing.
    for (int i = 0; i < 110; ++i)
    {
        const bool pushed = !kReserved.count(i) && i != 44 && i != 46 && i != 47;
        // -1 lies outside the normalised range and marks a parameter that has not been pushed yet.
        EXPECT_EQ(engine->host_mirror.host_param_last_value[i] != -1.0f, pushed) << i;
    }

    listen();
    // Knob 75 is "Master Level" (107) and control 15 is "LFO A Rate" (1), one value from each
    // array.
    engine->host_mirror.knob_value[75] = 0.8f;
    engine->host_mirror.control_value[15] = 1.0f;
    engine->host_mirror.HOST_PARAM_update_value_after_preset_load();
    std::set<int> pushed;
    for (const auto& change : recorder.changes)
        pushed.insert(change.first);
    // 110 - 11 - 3 = 96 parameters report, though only two values were changed: a load pushes
    // without checking for a difference. The set folds repeated reports of one index together.
    EXPECT_EQ(pushed.size(), 110u - kReserved.size() - 3u);
    EXPECT_NEAR(param(107)->getValue(), 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(param(1)->getValue(), 1.0f);
    EXPECT_EQ(recorder.gestures, 0);

    // Fewer than 110 records: nothing at all.
    recorder.changes.clear();
    clear_posts();
    // 109 borrowed pointers; the records still belong to the processor.
    std::vector<VARN_HOST_PARAM*> short_vector(processor->host_params->begin(), processor->host_params->end() - 1);
    engine->host_mirror.host_params = &short_vector;
    // A changed value, so that a push would have something to report.
    engine->host_mirror.knob_value[75] = 0.1f;
    engine->host_mirror.HOST_PARAM_update_value_after_preset_load();
    // Must be put back before the test ends, because the engine would otherwise keep a pointer to
    // a local vector.
    engine->host_mirror.host_params = processor->host_params;
    EXPECT_TRUE(recorder.changes.empty());
    EXPECT_TRUE(posts().empty());
}

TEST_F(HostParams, CleanUpDropsIdleDestinationsAndNeutralisesUnroutedSends)
{
    // Knobs 0 to 23 are the sends. All start neutral and unrouted, so only the cases set up below
    // can change.
    for (int k = 0; k < 24; ++k)
    {
        engine->host_mirror.knob_value[k] = 0.5f;
        engine->host_mirror.Send_Destination(k) = 0;
    }
    engine->host_mirror.knob_value[0] = 0.5f; // idle with a destination: loses it
    engine->host_mirror.Send_Destination(0) = 12;
    engine->host_mirror.knob_value[1] = 0.5f; // idle but driven by a controller: keeps it
    engine->host_mirror.Send_Destination(1) = 13;
    // Controllers are assigned by host index, not by knob, hence the lookup.
    engine->notes.param_controller[engine->host_mirror.knob_to_host[1]] = 7;
    engine->host_mirror.knob_value[2] = 0.3f; // no destination: back to 0.5
    engine->host_mirror.knob_previous[2] = 0.3f;
    // NaN compares unequal to everything, 0.5 included; without a destination it must still end up
    // at 0.5.
    engine->host_mirror.knob_value[16] = std::numeric_limits<float>::quiet_NaN();
    engine->host_mirror.knob_value[17] = 0.3f; // routed and moving: untouched
    engine->host_mirror.Send_Destination(17) = 40;
    clear_posts();

    engine->host_mirror.RV_Function_Clean_Up_Sends();
    EXPECT_EQ(engine->host_mirror.Send_Destination(0), 0);
    EXPECT_EQ(engine->host_mirror.Send_Destination(1), 13);
    EXPECT_EQ(engine->host_mirror.knob_value[2], 0.5f);
    // The reset does not touch knob_previous: had it been written along with the value, it would
    // read 0.5.
    EXPECT_EQ(engine->host_mirror.knob_previous[2], 0.3f);
    EXPECT_EQ(engine->host_mirror.knob_value[16], 0.5f);
    EXPECT_EQ(engine->host_mirror.knob_value[17], 0.3f);
    EXPECT_EQ(engine->host_mirror.Send_Destination(17), 40);
    // The clean-up changes values without telling the editor through the queue.
    EXPECT_TRUE(posts().empty());
}
} // namespace
