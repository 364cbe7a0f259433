// Effect presets through the processor: 623 writes the effect section, 624 brings one kind of it
// back; files written by the tests in both byte orders, factory files and hostile files.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "engine/Gyrex_FX_ZS2.h"
#include "engine/command_codes.h"
#include "formats/effect_preset_file.h"
#include "formats/options_table.h"
#include "plugin/PluginProcessor.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Sandbox.h"

namespace
{
// Builds one preset command on the heap, with the command in code, the effect kind in i1 and the
// path in text. Nothing here frees the record or its text; send passes the raw pointer on to the
// ring.
COMMAND_POST* effect_command(int code, int kind, const juce::String& path)
{
    auto* post = new COMMAND_POST;
    post->flag = true;
    post->valid = true;
    post->code = code;
    post->i1 = kind;
    post->text = new char[1024]();
    // The buffer is zero-filled and at most 1023 bytes are copied, so the last byte stays a
    // terminator even when a longer path is cut, a case in which strncpy writes none itself.
    std::strncpy(post->text, path.toRawUTF8(), 1023);
    return post;
}

// Drives saves and loads through a processor harness. set_effect_state puts the section in one of
// two known states and effect_state reads it back as a single vector, so a test can compare the
// section before and after a command.
class EffectPresets : public ::testing::Test
{
protected:
    // Sends the records as the editor's pass would, lets the file thread answer and applies it.
    void send(std::vector<COMMAND_POST*> records)
    {
        harness.processor().editor_to_engine_ring.push(records);
        // One round per record plus one, then a closing block: a single command gets two rounds
        // and three blocks. The wait comes after each block so that an answer from the file thread
        // is ready for the next block to apply.
        for (size_t i = 0; i < records.size() + 1; ++i)
        {
            harness.run(128);
            zendra_test::wait_for_file_thread(e());
        }
        harness.run(128);
    }
    void save(const juce::File& file, int kind = 3)
    {
        send({effect_command(cmd::SaveEffectPreset, kind, file.getFullPathName())});
    }
    void load(const juce::File& file, int kind)
    {
        send({effect_command(cmd::LoadEffectPreset, kind, file.getFullPathName())});
    }
    juce::File file(const char* name) const
    {
        return juce::File(juce::String(zendra_test::sandbox_home())).getChildFile(name);
    }
    void write(const juce::File& f, const Effect_Preset_File& p, bool swapped) const
    {
        const std::vector<uint8_t> image = encode_effect_preset(p, swapped);
        // A fatal assertion returns from this helper only, so the calling test carries on after a
        // failed write.
        ASSERT_TRUE(f.replaceWithData(image.data(), image.size()));
    }
    Gyrex_FX_ZS2& e() const { return harness.engine(); }
    float knob(int k) const { return e().host_mirror.knob_value[k]; }
    float control(int c) const { return e().host_mirror.control_value[c]; }
    // The knobs, controls, switches, LFO E fields and options an effect preset carries.
    std::vector<float> effect_state() const
    {
        // Tests index into this vector, so the order must not change. Entry i is knob 61 + i for i
        // from 0 to 11, which makes saved[2] knob 63 and saved[9] knob 70. The six controls take
        // 12 to 17, knob 12 takes 18 and the LFO E destination 19. zone_on is not included, so
        // tests check it separately.
        std::vector<float> s;
        for (int k = 61; k <= 72; ++k)
            s.push_back(knob(k));
        for (int c : {9, 14, 19, 51, 52, 53})
            s.push_back(control(c));
        s.push_back(knob(12));
        s.push_back(static_cast<float>(e().tables.lfo_send_destination[4][0]));
        for (float f : e().tables.lfo_fine_step[4])
            s.push_back(f);
        for (int id = 47; id <= 56; ++id)
            s.push_back(e().settings.options[id].stored_value());
        return s;
    }
    // The tests pass 0.4 or 0.1, on either side of the 0.2 threshold, so switches, destination and
    // options differ along with the knobs. Knob 63 becomes 0.43 or 0.13 and the destination 83 or
    // 22.
    void set_effect_state(float base)
    {
        for (int k = 61; k <= 72; ++k)
            harness.set_knob(k, base + 0.01f * static_cast<float>(k - 60));
        harness.set_knob(12, base + 0.2f);
        harness.set_control(9, base + 0.3f);
        harness.set_control(14, base + 0.15f);
        harness.set_control(19, base + 0.25f);
        for (int c : {51, 52, 53})
            harness.set_control(c, base > 0.2f ? 1.0f : 0.0f);
        for (int z : {9, 10, 11})
            e().tables.zone_on[z] = base > 0.2f ? 1 : 0;
        e().tables.lfo_send_destination[4][0] = base > 0.2f ? 83 : 22;
        // Base 0.4 gives steps from -0.1 to 0.039 and base 0.1 gives -0.4 to -0.261, so the two
        // tables have no value in common.
        for (int i = 0; i < 140; ++i)
            e().tables.lfo_fine_step[4][i] = base - 0.5f + 0.001f * static_cast<float>(i);
        e().settings.options[47].int_value = base > 0.2f ? 40 : -20;
        e().settings.options[50].on = base > 0.2f;
        e().settings.options[51].int_value = base > 0.2f ? 70 : 10;
        e().settings.options[56].int_value = base > 0.2f ? 33 : 5;
    }
    // Mutable because the const helpers reach the engine through e(), which calls the harness from
    // a const member.
    mutable zendra_test::ProcessorHarness harness;
};

TEST_F(EffectPresets, ASavedFileLoadedAsAllEffectsRestoresTheWholeSection)
{
    set_effect_state(0.4f);
    const std::vector<float> saved = effect_state();
    const juce::File f = file("whole.eff");
    save(f, 1); // the kind does not narrow what is written
    ASSERT_TRUE(f.existsAsFile());
    EXPECT_EQ(f.getSize(), 138040);

    set_effect_state(0.1f);
    // Without this check the equality after the load could hold even if the load did nothing.
    ASSERT_NE(effect_state(), saved);
    load(f, 3);
    EXPECT_EQ(effect_state(), saved);
    // The 0.1 state cleared all three zones, so a sum of 3 means the load switched each of them on
    // again.
    EXPECT_EQ(e().tables.zone_on[9] + e().tables.zone_on[10] + e().tables.zone_on[11], 3);
    // The host follows the knobs.
    const int host = e().host_mirror.knob_to_host[63];
    EXPECT_FLOAT_EQ(harness.processor().getParameters()[host]->getValue(), saved[2]);
}

TEST_F(EffectPresets, EachKindAppliesOnlyItsPart)
{
    set_effect_state(0.4f);
    const std::vector<float> saved = effect_state();
    const juce::File f = file("parts.eff");
    save(f);
    struct Case
    {
        int kind;
        bool multi, delay, reverb, lfo, dry_wet;
    };
    // Kinds 0 and 1 bring LFO E along, kind 2 does not, and 3 applies everything. Kind 4 applies
    // nothing, while 0x102 acts like kind 2, the value of its low byte.
    for (const Case c : {Case{0, true, false, false, true, false}, Case{1, false, true, false, true, false},
                         Case{2, false, false, true, false, false}, Case{3, true, true, true, true, true},
                         Case{4, false, false, false, false, false}, Case{0x102, false, false, true, false, false}})
    {
        set_effect_state(0.1f);
        load(f, c.kind);
        // Comparing the equality with the flag tests both directions: a part that should load must
        // match the saved value, and one that should not must differ from it. Knob 65, for
        // example, is 0.45 in the file and 0.15 before the load.
        EXPECT_EQ(knob(65) == saved[4], c.multi) << c.kind;
        EXPECT_EQ(knob(63) == saved[2], c.delay) << c.kind;
        EXPECT_EQ(knob(70) == saved[9], c.reverb) << c.kind;
        EXPECT_EQ(knob(72) == saved[11], c.dry_wet) << c.kind;
        EXPECT_EQ(e().tables.lfo_send_destination[4][0] == 83, c.lfo) << c.kind;
        EXPECT_EQ(e().settings.options[47].int_value == 40, c.multi) << c.kind;
        EXPECT_EQ(e().settings.options[56].int_value == 33, c.delay) << c.kind;
    }
}

// The delay time heard: an echo of a short note returns after the delay time of the loaded file.
TEST_F(EffectPresets, LoadingADelayPresetBringsBackItsEchoTime)
{
    harness.make_playable();
    harness.set_knob(42, 0.0f); // shortest release
    harness.set_control(Effects_Chain::kDelaySwitch, 1.0f);
    e().tables.zone_on[10] = 1;
    harness.set_knob(61, 1.0f);
    harness.set_knob(62, 0.0625f); // simple delay
    harness.set_knob(64, 0.0f);    // one echo
    // Plays one short note and returns the distance in samples from its onset to the first loud
    // sample after a quiet gap. Sounds below 5 % of the peak count as silence.
    auto echo_lag = [this]
    {
        harness.run_blocks(512, 300); // the previous tails die away
        e().chain.Clear_Delay_Lines();
        harness.run(512);
        std::vector<float> out;
        harness.note_on(60, 120);
        // The 40 blocks hold 20,480 samples and the note is released after 1,024, which leaves
        // room for the longest lag expected here, 8,820 samples.
        for (int b = 0; b < 40; ++b)
        {
            if (b == 2) harness.note_off(60);
            harness.run(512);
            const float* l = harness.buffer().getReadPointer(0);
            out.insert(out.end(), l, l + 512);
        }
        float peak = 0.0f;
        for (float v : out)
            peak = std::max(peak, std::fabs(v));
        const float threshold = 0.05f * peak;
        size_t onset = 0;
        while (onset < out.size() && std::fabs(out[onset]) < threshold)
            ++onset;
        // The end of the dry note, then the first sound after the quiet gap.
        size_t quiet = onset, last_loud = onset;
        // The dry note ends only after 1000 samples without a loud one. A cycle of note 60 is
        // about 169 samples at 44,100 Hz, so zero crossings do not end it early. The gap must
        // still fit before the echo, which limits how short a delay can be measured.
        for (size_t i = onset; i < out.size() && i < last_loud + 1000; ++i)
            if (std::fabs(out[i]) >= threshold) last_loud = i;
        quiet = last_loud + 1000;
        size_t echo = quiet;
        // If no echo comes, the search stops at the end of the recording and the resulting lag
        // fails the callers' comparisons.
        while (echo < out.size() && std::fabs(out[echo]) < threshold)
            ++echo;
        return static_cast<double>(echo) - static_cast<double>(onset);
    };
    harness.set_knob(63, 0.05f);
    const double lag_saved = echo_lag();
    // Time x four beats at 120 BPM: 0.05 x 2 s.
    EXPECT_NEAR(lag_saved, 0.05 * 2.0 * 44100.0, 300.0);
    const juce::File f = file("echo.dly");
    save(f, 1);

    harness.set_knob(63, 0.1f);
    const double lag_changed = echo_lag();
    // The expected lags are 4,410 and 8,820 samples, each within 300, so the ranges cannot overlap
    // and the knob change is known to be audible before the load undoes it.
    EXPECT_NEAR(lag_changed, 0.1 * 2.0 * 44100.0, 300.0);

    load(f, 1);
    EXPECT_FLOAT_EQ(knob(63), 0.05f);
    EXPECT_NEAR(echo_lag(), lag_saved, 64.0);
}

TEST_F(EffectPresets, BothByteOrdersLoadTheSameValues)
{
    Effect_Preset_File p;
    p.version = 2;
    // Word 6 gets 0.05 x 7 = 0.35, the value later expected in knob 63. The words set after this
    // loop replace their ramp values.
    for (int w = 0; w < 12; ++w)
        p.header[w] = 0.05f * static_cast<float>(w + 1);
    p.header[kEfxLfoEDestination] = 45.0f;
    p.header[kEfxMultiFxOn] = p.header[kEfxDelayOn] = p.header[kEfxReverbOn] = 1.0f;
    p.lfo_fine_step[3] = -0.25f;
    p.records[53].id = 53;
    p.records[53].value = 42.0f;
    std::vector<std::vector<float>> states;
    for (bool swapped : {false, true})
    {
        // Moves the knobs away from the file's values before each load, so the second state cannot
        // match merely because the first load's knobs were left standing.
        set_effect_state(0.1f);
        const juce::File f = file(swapped ? "big.eff" : "little.eff");
        write(f, p, swapped);
        load(f, 3);
        states.push_back(effect_state());
    }
    EXPECT_EQ(states[0], states[1]);
    EXPECT_FLOAT_EQ(knob(63), 0.35f);
    EXPECT_EQ(e().tables.lfo_send_destination[4][0], 45);
    EXPECT_EQ(e().tables.lfo_fine_step[4][3], -0.25f);
    EXPECT_EQ(e().settings.options[53].int_value, 42);
}

TEST_F(EffectPresets, HostileValuesAreClampedAndBadFilesChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Effect_Preset_File p;
    p.version = 2;
    // A NaN is handled by field: a knob or fine step becomes 0, while an option or the LFO E
    // destination keeps its previous value. Finite knob values out of range go to the nearer end,
    // so 7.0 becomes 1.0.
    p.header[kEfxDelayFirst + 2] = nan;
    p.header[kEfxDelayFirst + 3] = 7.0f;
    p.header[kEfxLfoEShape] = -1.0f;
    p.header[kEfxLfoERate] = 1e9f;
    p.header[kEfxLfoEDestination] = 1e9f;
    p.header[kEfxMultiFxOn] = 0.5f; // only exactly 1.0 is on
    p.lfo_fine_step[0] = nan;
    p.lfo_fine_step[1] = -30.0f;
    p.records[51].id = 51;
    p.records[51].value = 1e9f; // range 1..100
    p.records[47].id = 47;
    p.records[47].value = nan;
    p.records[204].id = 204; // carried by no kind
    p.records[204].value = 99.0f;
    // The starting values differ from the expected results, for example knob 63 at 0.43 against 0
    // and zone 9 on against off. They also supply the 83 and 40 that must survive.
    set_effect_state(0.4f);
    const int smooth_before = e().settings.options[204].int_value;
    const juce::File f = file("hostile.eff");
    write(f, p, false);
    load(f, 3);
    EXPECT_EQ(knob(63), 0.0f);
    EXPECT_EQ(knob(64), 1.0f);
    EXPECT_EQ(control(14), 0.0f);
    EXPECT_EQ(control(19), 1.0f);
    EXPECT_EQ(e().tables.lfo_send_destination[4][0], 83) << "a destination outside 0..90 is not taken";
    EXPECT_EQ(e().tables.zone_on[9], 0);
    EXPECT_EQ(e().tables.lfo_fine_step[4][0], 0.0f);
    EXPECT_EQ(e().tables.lfo_fine_step[4][1], -1.0f);
    EXPECT_EQ(e().settings.options[51].int_value, 100);
    EXPECT_EQ(e().settings.options[47].int_value, 40) << "a NaN leaves the option";
    EXPECT_EQ(e().settings.options[204].int_value, smooth_before);
    // Repeats the destination check with a NaN in a byte-swapped file, loaded as kind 0, which
    // carries LFO E too.
    for (float v : {nan})
    {
        p.header[kEfxLfoEDestination] = v;
        write(f, p, true);
        load(f, 0);
        EXPECT_EQ(e().tables.lfo_send_destination[4][0], 83);
    }

    // Wrong magic, unknown version, too short for its magic: nothing changes.
    set_effect_state(0.4f);
    const std::vector<float> before = effect_state();
    std::vector<uint8_t> image = encode_effect_preset(p, false);
    // Bytes 0 to 3 hold the version and the magic starts at byte 4. The rest of this image still
    // holds the hostile values, which would move knob 63 from 0.43 to 0 if the file were accepted.
    image[4] = 'X';
    for (const std::vector<uint8_t>& bad :
         {image, std::vector<uint8_t>{2, 0, 0, 0, 'Z', 'E'}, std::vector<uint8_t>{9, 0, 0, 0, 'Z', 'E', 'F', 'X'}})
    {
        ASSERT_TRUE(f.replaceWithData(bad.data(), bad.size()));
        harness.run(128);
        load(f, 3);
        EXPECT_EQ(effect_state(), before);
    }
    // A file that cannot be opened refreshes the editor only.
    load(file("missing.eff"), 3);
    EXPECT_EQ(effect_state(), before);
}

TEST_F(EffectPresets, FactoryFilesAreInstalledAndLoadTheirPart)
{
    const juce::File folder(juce::String(e().data_folder.effect_presets_folder_path));
    std::map<juce::String, int> kinds;
    for (const juce::File& f : folder.findChildFiles(juce::File::findFiles, false, "*"))
    {
        // This is 560 bytes less than the 138,040 of a saved file, the size of 140 four-byte
        // floats.
        EXPECT_EQ(f.getSize(), 137480) << f.getFileName();
        ++kinds[f.getFileExtension()];
    }
    // Comparing whole maps also fails on a file with any other extension.
    EXPECT_EQ(kinds, (std::map<juce::String, int>{{".dly", 6}, {".eff", 2}, {".mfx", 6}, {".rvb", 3}}));
    const juce::File movies(juce::String(e().data_folder.movies_folder_path));
    EXPECT_EQ(movies.findChildFiles(juce::File::findFiles, false, "*.zmv").size(), 2);

    // A reverb changes knobs 69-71 and the reverb switch alone; LFO E stays.
    set_effect_state(0.4f);
    std::vector<float> before = effect_state();
    load(folder.getChildFile("Cathedral Haze.rvb"), 2);
    std::vector<float> after = effect_state();
    // Entries 8 to 10 are knobs 69 to 71. The switch controls are already at 1.0 from the 0.4
    // state, so a preset that turns its section on shows no difference there.
    for (size_t i = 0; i < before.size(); ++i)
        if (i != 8 && i != 9 && i != 10) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_NE(after[9], before[9]);
    // A version-1 delay with LFO E on the delay time (old number 27 = 83).
    e().tables.lfo_send_destination[4][0] = 5;
    load(folder.getChildFile("Warm Tape Echo.dly"), 1);
    EXPECT_EQ(e().tables.lfo_send_destination[4][0], 83);
    EXPECT_EQ(e().tables.zone_on[10], 1);
    // Version 1 stores old number 30, which is no destination.
    Effect_Preset_File p;
    p.version = 1;
    p.header[kEfxLfoEDestination] = 30.0f;
    const juce::File f = file("old.mfx");
    write(f, p, false);
    load(f, 0);
    // An old number without a counterpart resets the destination to 0, unlike an out-of-range
    // number in version 2, which leaves the current one.
    EXPECT_EQ(e().tables.lfo_send_destination[4][0], 0);
}
} // namespace
