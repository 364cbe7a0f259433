/*
 * Tests the option table's defaults and the option file that keeps the global options between
 * engine instances. Expected values come from a table built without an engine, and is_stored picks
 * the slots that are compared. Most file tests give the engine a fresh home, write a byte image
 * over its option file, call Get_Folder_Path to load it, and then inspect settings.options. The
 * same call creates the file when it is missing. Closing an engine saves its options, so the
 * reopening test needs the first instance destroyed before the second is built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "engine/Gyrex_FX_ZS2.h"
#include "formats/option_file_format.h"
#include "formats/options_table.h"
#include "tests/support/OwnedEngine.h"
#include "tests/support/Sandbox.h"

namespace fs = std::filesystem;

namespace
{
using Engine = zendra_test::OwnedEngine;

// A missing file gives an empty vector, not an error, so callers check the size before using the
// bytes.
std::vector<unsigned char> read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Old contents are dropped, so a short image keeps no tail from a longer one written before it.
// The stream closes on return, which puts the bytes in the file before the engine reads it.
void write_bytes(const fs::path& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The rule for what the option file keeps: slots in use, with scope 0 (preset options such as the
// polyphony have scope 1), and of a kind above kOptionSection, since a heading has no value to
// save.
bool is_stored(const Option_type& option)
{
    return option.in_use != 0 && option.scope == 0 && option.kind > kOptionSection;
}

// Gives every stored global option a value other than its default.
void change_every_stored_option(Option_type* options)
{
    for (int slot = 0; slot < kListedOptionCount; ++slot)
    {
        Option_type& option = options[slot];
        if (!is_stored(option)) continue;
        // Each branch moves away from the current value, whatever the default is: a switch flips,
        // and a number goes to int_max, or to int_min if it is already there. Path texts contain
        // the slot number, so a path loaded into the wrong slot shows up, and a two-byte UTF-8
        // character.
        if (option.kind == kOptionOnOff)
            option.on = !option.on;
        else if (option.kind == kOptionPath || option.kind == kOptionPath2)
            set_option_path_text(
                option,
                (std::string("/Users/someone/Presets/Pads/Warm ") + std::to_string(slot) + " \xC3\xA9.zdr").c_str());
        else
            option.int_value = option.int_value != option.int_max ? option.int_max : option.int_min;
    }
}

void expect_same_stored_values(const Option_type* actual, const Option_type* expected)
{
    for (int slot = 0; slot < kListedOptionCount; ++slot)
    {
        // The filter looks at the expected table, so a slot that wrongly lost its in_use mark in
        // the actual one is still compared.
        if (!is_stored(expected[slot])) continue;
        SCOPED_TRACE(expected[slot].name);
        EXPECT_EQ(actual[slot].on, expected[slot].on);
        EXPECT_EQ(actual[slot].int_value, expected[slot].int_value);
        // labels[1] holds the full path; labels[0] is only the text shown on the page.
        EXPECT_STREQ(actual[slot].labels[1], expected[slot].labels[1]);
    }
}

// Clearing comes first because the two define calls fill only their own slots; the others keep the
// cleared state.
std::vector<Option_type> default_table()
{
    std::vector<Option_type> slots(kOptionSlotCount);
    clear_option_slots(slots.data());
    define_preset_options(slots.data(), 0);
    define_global_options(slots.data());
    return slots;
}

TEST(OptionTable, DefinesTheOptionsInUseWithOneVisibleOptionPerPageRow)
{
    const std::vector<Option_type> slots = default_table();
    int in_use = 0;
    // A multiset, so two visible options on one row count as 2 instead of merging into one entry.
    std::multiset<int> visible_rows;
    for (int slot = 0; slot < kOptionSlotCount; ++slot)
    {
        const Option_type& option = slots[static_cast<size_t>(slot)];
        if (option.in_use == 0) continue;
        ++in_use;
        // The helpers above stop at kListedOptionCount; this check ensures that no option in use
        // lies beyond their reach.
        EXPECT_LT(slot, kListedOptionCount);
        EXPECT_EQ(option.id, slot);
        EXPECT_EQ(option.is_title, option.kind == kOptionTitle ? 1 : 0);
        if (option.hidden == 0) visible_rows.insert(option.position);
    }
    // 73 visible rows, three hidden options sharing a row with a visible one, and the hidden row
    // 73 make 77.
    EXPECT_EQ(in_use, 77);
    // Rows 0..72 each show one option (28, 47 and 56 also hold a hidden one); row 73 is hidden.
    ASSERT_EQ(visible_rows.size(), 73u);
    for (int row = 0; row < 73; ++row)
        EXPECT_EQ(visible_rows.count(row), 1u) << "row " << row;

    const Option_type& poly = slots[kOptMaximumPolyphony];
    EXPECT_STREQ(poly.name, "MAXIMUM POLYPHONY");
    EXPECT_EQ(poly.scope, 1);
    EXPECT_EQ(poly.int_value, 8);
    EXPECT_EQ(poly.int_min, 2);
    EXPECT_EQ(poly.int_max, 16);
    EXPECT_EQ(slots[57].in_use, 0);
    EXPECT_EQ(slots[57].id, -1);

    const Option_type& cycle = slots[kOptCycleDetection];
    EXPECT_EQ(cycle.label_count, 16);
    // The highest choice is the last label's index, so 16 labels give 15; loading relies on this
    // bound to limit a stored choice.
    EXPECT_EQ(cycle.int_max, 15);
    EXPECT_STREQ(cycle.labels[cycle.int_value], "2 CYCLE");
    EXPECT_STREQ(slots[kOptStabilizeAfterImport].labels[5], "LARGE DRIFT");
    EXPECT_STREQ(slots[kOptDefaultPreset].labels[0], "CHOOSE");
    EXPECT_TRUE(slots[kOptLoadDefaultPreset].on);
    EXPECT_EQ(slots[224].scope, 1);
    EXPECT_EQ(slots[18].scope, 1);

    // The two fixed settings carry their ids but are not in use.
    EXPECT_EQ(slots[kOptOscSemitonesSnap].id, kOptOscSemitonesSnap);
    EXPECT_TRUE(slots[kOptOscSemitonesSnap].on);
    EXPECT_EQ(slots[kOptBackupPresets].id, kOptBackupPresets);
    EXPECT_FALSE(slots[kOptBackupPresets].on);
}

// Both groups live in the same options array, so resetting one must pick its slots: the coarse
// tuning keeps its 5 while the polyphony returns from 3 to 8.
TEST(OptionTable, PresetOptionResetKeepsGlobalOptions)
{
    zendra_test::fresh_home();
    Engine engine;
    engine->settings.options[kOptGlobalCoarse].int_value = 5;
    engine->settings.options[kOptMaximumPolyphony].int_value = 3;
    engine->settings.options[kOptUnisonLevelCompensation].on = false;
    engine->settings.Zendra_Init_Preset_Option(0);
    EXPECT_EQ(engine->settings.options[kOptGlobalCoarse].int_value, 5);
    EXPECT_EQ(engine->settings.options[kOptMaximumPolyphony].int_value, 8);
    EXPECT_TRUE(engine->settings.options[kOptUnisonLevelCompensation].on);
}

TEST(OptionFile, MissingFileIsCreatedWithTheDefaults)
{
    // The home is replaced before the engine is built, because construction already creates the
    // option file.
    zendra_test::fresh_home();
    Engine engine;
    const fs::path option_file = engine->data_folder.option_file_path;
    ASSERT_TRUE(fs::exists(option_file));
    fs::remove(option_file);
    engine->data_folder.Get_Folder_Path();
    const std::vector<unsigned char> bytes = read_bytes(option_file);
    ASSERT_EQ(bytes.size(), kOptionFileSize);

    std::vector<Option_file_record> records(kOptionFileRecordCount);
    std::memcpy(records.data(), bytes.data(), kOptionFileSize);
    const std::set<int> stored = {4,   6,   7,   10,  11,  12,  19,  20,  21,  22,  23,  24,
                                  205, 217, 218, 219, 220, 221, 231, 232, 236, 238, 239, 241};
    // A record's index is its slot number. Records of slots that are not stored stay in the file
    // with id 0, so the file size never depends on which options exist.
    for (int k = 0; k < kOptionFileRecordCount; ++k)
        EXPECT_EQ(records[static_cast<size_t>(k)].id, stored.count(k) != 0 ? k : 0) << "record " << k;
    // Switches are written as -1 for off and 1 for on, not as 0 and 1.
    EXPECT_EQ(records[221].value, -1.0f);
    EXPECT_EQ(records[231].value, 1.0f);
    EXPECT_EQ(records[19].value, 1.0f);
    EXPECT_EQ(records[205].value, 3.0f);
    // With no file chosen the page shows "CHOOSE", but that label must not be saved as if it were
    // a path.
    EXPECT_EQ(records[4].text[0], 0);
}

TEST(OptionFile, EveryStoredRecordSurvivesCloseAndReopen)
{
    zendra_test::fresh_home();
    std::vector<Option_type> expected(kOptionSlotCount);
    {
        // The inner scope closes this engine, which writes the file, before the second one reads
        // it. The expected values are copied out first because the options go away with the
        // engine.
        Engine first;
        change_every_stored_option(first->settings.options);
        first->settings.options[kOptMaximumPolyphony].int_value = 3; // a preset option: never stored
        std::copy(first->settings.options, first->settings.options + kOptionSlotCount, expected.begin());
    }
    Engine second;
    expect_same_stored_values(second->settings.options, expected.data());
    EXPECT_EQ(second->settings.options[kOptMaximumPolyphony].int_value, 16); // the loaded factory sound's
    // A record has room for one text, the full path, so the shown name is derived again on
    // loading: the part after the last slash, extension included.
    EXPECT_STREQ(second->settings.options[kOptZrv].labels[0], "Warm 232 \xC3\xA9.zdr");
    EXPECT_STREQ(second->settings.options[kOptDefaultPreset].labels[0], "Warm 4 \xC3\xA9.zdr");
}

TEST(OptionFile, OppositeByteOrderReadsTheSame)
{
    zendra_test::fresh_home();
    Engine engine;
    std::vector<Option_type> changed = default_table();
    change_every_stored_option(changed.data());
    std::vector<Option_file_record> records(kOptionFileRecordCount);
    build_option_file_records(changed.data(), records.data());
    for (Option_file_record& record : records)
    {
        // Only the two four-byte numbers, id and value, depend on byte order. Id 4, stored as 04
        // 00 00 00, becomes 00 00 00 04; the text is a byte sequence and stays as it is.
        auto* bytes = reinterpret_cast<unsigned char*>(&record);
        std::reverse(bytes, bytes + 4);
        std::reverse(bytes + 4, bytes + 8);
    }
    write_bytes(engine->data_folder.option_file_path, records.data(), kOptionFileSize);
    engine->data_folder.Get_Folder_Path();
    expect_same_stored_values(engine->settings.options, changed.data());
}

// One damaged or unusual file per row: what it holds and what the options must show after it.
struct DamagedFileCase
{
    const char* what;
    std::function<std::vector<unsigned char>()> make;
    std::function<void(const Option_type*)> check;
};

// Puts each record at its id times the record size and leaves the rest zero. Ids of 0 or less, and
// records that would not fit whole into size, are dropped silently.
std::vector<unsigned char> image_with(std::initializer_list<Option_file_record> records, size_t size = kOptionFileSize)
{
    std::vector<unsigned char> image(size, 0);
    for (const Option_file_record& record : records)
    {
        const size_t offset = static_cast<size_t>(record.id) * kOptionFileRecordSize;
        if (record.id > 0 && offset + kOptionFileRecordSize <= size)
            std::memcpy(image.data() + offset, &record, kOptionFileRecordSize);
    }
    return image;
}

Option_file_record record(int id, float value, const char* text = "")
{
    Option_file_record r{};
    r.id = id;
    r.value = value;
    std::strncpy(r.text, text, sizeof r.text);
    return r;
}

void expect_defaults(const Option_type* options)
{
    // The comparison skips preset options, so the polyphony of 16 from the loaded sound does not
    // clash with the table's 8.
    const std::vector<Option_type> defaults = default_table();
    expect_same_stored_values(options, defaults.data());
}

TEST(OptionFile, ShortOrDamagedFilesLeaveDefaultsWithoutCrashing)
{
    zendra_test::fresh_home();
    Engine engine;
    const float nan = std::nanf("");
    const std::vector<DamagedFileCase> cases = {
        {"empty file", [] { return std::vector<unsigned char>(); }, expect_defaults},
        {"one empty record", [] { return std::vector<unsigned char>(kOptionFileRecordSize, 0); }, expect_defaults},
        {"100 bytes of 0xFF", [] { return std::vector<unsigned char>(100, 0xFF); }, expect_defaults},
        {"all bytes 0xFF", [] { return std::vector<unsigned char>(kOptionFileSize, 0xFF); }, expect_defaults},
        {"file cut inside record 221",
         []
         {
             std::vector<unsigned char> image = image_with({record(221, 1.0f), record(231, -1.0f)});
             // Six bytes of record 221 remain: its id and half of its value. Record 231 is gone
             // entirely, so neither may change an option.
             image.resize(221 * kOptionFileRecordSize + 6);
             return image;
         },
         [](const Option_type* o)
         {
             EXPECT_TRUE(o[kOptLoadDefaultPreset].on);
             EXPECT_FALSE(o[kOptUseCc68Cc69].on);
         }},
        {"preset option and unknown ids are ignored",
         []
         {
             std::vector<unsigned char> image = image_with({record(28, 3.0f)});
             Option_file_record unknown = record(9999, 5.0f);
             // Copied in by hand because image_with would drop id 9999, whose own position lies
             // far past the end of the file.
             std::memcpy(image.data() + 300 * kOptionFileRecordSize, &unknown, kOptionFileRecordSize);
             return image;
         },
         [](const Option_type* o)
         {
             EXPECT_EQ(o[kOptMaximumPolyphony].int_value, 16); // the loaded factory sound's
             expect_defaults(o);
         }},
        {"integers are not clamped, choices are, NaN changes no integer",
         [nan]
         {
             // Choice 99 ends at 15, the last label, and choice -3 at 0, while the plain integer
             // 20 is kept. 1e30 does not fit an int and stops at INT32_MAX. NaN leaves an integer
             // alone, but in a switch it differs from -1 and so means on.
             return image_with({record(219, 20.0f), record(19, 99.0f), record(21, -3.0f), record(220, nan),
                                record(205, 1e30f), record(238, nan), record(236, -1.0f)});
         },
         [](const Option_type* o)
         {
             EXPECT_EQ(o[kOptGlobalCoarse].int_value, 20);
             EXPECT_EQ(o[kOptCycleDetection].int_value, 15);
             EXPECT_EQ(o[kOptDetectionMode].int_value, 0);
             EXPECT_EQ(o[kOptGlobalFineTune].int_value, 0);
             EXPECT_EQ(o[kOptFadeOutSpeed].int_value, INT32_MAX);
             EXPECT_TRUE(o[kOptShowTips].on); // anything but exactly -1 is on
             EXPECT_FALSE(o[kOptPanicOnCc123].on);
         }},
        {"default preset path names its file",
         [] { return image_with({record(4, 0.0f, "/Users/someone/Presets/Pads/Warm Pad.zdr")}); },
         [](const Option_type* o)
         {
             EXPECT_STREQ(o[kOptDefaultPreset].labels[1], "/Users/someone/Presets/Pads/Warm Pad.zdr");
             EXPECT_STREQ(o[kOptDefaultPreset].labels[0], "Warm Pad.zdr");
         }},
        {"unterminated 260-byte path is cut on a character boundary",
         []
         {
             std::vector<unsigned char> image = image_with({record(232, 0.0f)});
             // The text follows the four bytes of id and four of value. The loop fills all of it
             // with two-byte characters, leaving no terminator inside the record.
             unsigned char* text = image.data() + 232 * kOptionFileRecordSize + 8;
             for (int i = 0; i < kOptionFileTextSize; i += 2)
             {
                 text[i] = 0xC3;
                 text[i + 1] = 0xA9;
             }
             return image;
         },
         [](const Option_type* o)
         {
             // An even length keeps the last character whole: byte 253 is its second half. A cut
             // at 255 would leave a lone 0xC3 at the end.
             EXPECT_EQ(std::strlen(o[kOptZrv].labels[1]), 254u);
             EXPECT_EQ(static_cast<unsigned char>(o[kOptZrv].labels[1][253]), 0xA9);
         }},
        {"bytes past 512 records are ignored",
         []
         {
             std::vector<unsigned char> image = image_with({record(241, 1.0f)});
             // resize gives only the added bytes the value 0xFF, so record 241 stays intact and
             // must still be read from the oversized file.
             image.resize(kOptionFileSize + 1000, 0xFF);
             return image;
         },
         [](const Option_type* o) { EXPECT_TRUE(o[kOptUseCc64Hold].on); }},
    };
    for (const DamagedFileCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All cases share one engine, so the global options return to their defaults first;
        // otherwise a value loaded by one case could pass or fail the next.
        engine->settings.Init_Global_Options();
        const std::vector<unsigned char> image = c.make();
        write_bytes(engine->data_folder.option_file_path, image.data(), image.size());
        engine->data_folder.Get_Folder_Path();
        c.check(engine->settings.options);
    }
}
} // namespace
