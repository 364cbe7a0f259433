#pragma once

#include <cstdint>

// Kinds of option records; the files store kinds 2 to 8.
enum Option_kind : int32_t
{
    kOptionTitle = 0,
    kOptionSection = 1,
    kOptionOnOff = 2,
    kOptionInteger = 3,
    kOptionFloat = 4,
    kOptionChoice = 5,
    kOptionInteger2 = 6,
    kOptionPath = 7,
    kOptionPath2 = 8,
};

constexpr int kOptionNameSize = 64;
constexpr int kOptionLabelCount = 32;
constexpr int kOptionLabelSize = 256;

// One option record: one row of the option page. Slot k of the option table holds the option
// whose id is k. A default-constructed record is an empty slot.
struct Option_type
{
    uint8_t in_use = 0; // the page and both file writers skip a slot with 0
    uint8_t hidden = 0; // stored and read like the others, but not shown on the page
    int32_t scope = 0;  // 0 global (option file), 1 preset (preset files)
    int32_t id = -1;    // equal to the slot number; -1 in an empty slot
    int32_t position = -1;
    int32_t is_title = 1;
    int32_t kind = kOptionTitle;
    bool on = false;
    int32_t int_value = 0; // integer value, or the label index of a choice
    int32_t int_min = 0;
    int32_t int_max = -1;
    float float_value = 0.0f;
    float float_min = 0.0f;
    float float_max = 0.0f;
    float float_step = 0.0f;
    char name[kOptionNameSize] = {};
    uint8_t has_labels = 0;
    // Choices: one text per choice. Paths: label 0 is the display name, label 1 the path text.
    char labels[kOptionLabelCount][kOptionLabelSize] = {};
    uint8_t label_count = 0;
    float drag_start = 0.0f; // option page working values
    float drag_value = 0.0f;

    // The integer value bounded to int_min..int_max (and a choice to its labels), for every
    // consumer that indexes a table with it: files may carry values outside the range.
    int32_t bounded_int_value() const
    {
        int32_t low = int_min;
        int32_t high = int_max;
        if (kind == kOptionChoice)
        {
            low = 0;
            high = label_count > 0 ? label_count - 1 : 0;
        }
        if (high < low) return low;
        return int_value < low ? low : (int_value > high ? high : int_value);
    }

    // The value an option file or a preset stores for this option: on/off as +1/-1, a float as
    // itself, integers and choices as their number; paths store their text and the value 0.
    float stored_value() const
    {
        switch (kind)
        {
        case kOptionOnOff:
            return on ? 1.0f : -1.0f;
        case kOptionFloat:
            return float_value;
        case kOptionInteger:
        case kOptionChoice:
        case kOptionInteger2:
            return static_cast<float>(int_value);
        default:
            return 0.0f;
        }
    }
};
