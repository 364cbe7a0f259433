#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/COMMAND_POST.h"
#include "gui/Zendra_Synth_GUI.h"

// Hand-made engine records and a window to run them through, for the editor's executor and timer
// suites. Records are heap records; the batch deletes them as the editor's pump does.
namespace zendra_test
{
struct Record_Batch
{
    std::vector<COMMAND_POST*> posts;

    Record_Batch() = default;
    Record_Batch(const Record_Batch&) = delete;
    Record_Batch& operator=(const Record_Batch&) = delete;
    ~Record_Batch() { delete_all_command_posts(posts); }

    COMMAND_POST& add(int code)
    {
        auto* post = new COMMAND_POST;
        post->flag = true;
        post->code = code;
        post->valid = true;
        posts.push_back(post);
        return *post;
    }
};

// A zeroed heap text of `bytes` holding `s`, as the engine's records carry them.
inline char* heap_text(const char* s, size_t bytes = 256)
{
    char* text = new char[bytes]();
    std::strncpy(text, s, bytes - 1);
    return text;
}

// The codes (and payloads) a window posted on its own poster since the last call; the records
// are deleted.
struct Posted
{
    int code = 0;
    int index = 0;
    int i1 = 0, i2 = 0, i3 = 0;
    double d1 = 0.0;
    float f1 = 0.0f, f2 = 0.0f;
    std::string text;
    void* object = nullptr;
};

inline std::vector<Posted> take_posted(Zendra_Synth_GUI& window)
{
    std::vector<Posted> out;
    for (COMMAND_POST* p : *window.posts)
    {
        Posted r;
        r.code = p->code;
        r.index = p->index;
        r.i1 = p->i1;
        r.i2 = p->i2;
        r.i3 = p->i3;
        r.d1 = p->d1;
        r.f1 = p->f1;
        r.f2 = p->f2;
        if (p->text != nullptr) r.text = p->text;
        r.object = p->object;
        p->object = nullptr; // editor-to-engine objects are the test's to free
        out.push_back(r);
    }
    delete_all_command_posts(*window.posts);
    return out;
}

inline std::vector<int> codes_of(const std::vector<Posted>& posted)
{
    std::vector<int> codes;
    for (const Posted& p : posted)
        codes.push_back(p.code);
    return codes;
}

// A window with no host parameters whose services reach nothing outside the test.
inline std::unique_ptr<Zendra_Synth_GUI> quiet_window(std::vector<VARN_HOST_PARAM*>& params)
{
    auto window = std::make_unique<Zendra_Synth_GUI>(&params);
    window->stopTimer();
    Gui_Services& s = window->services;
    s.pointer_position = [] { return juce::Point<float>(-1000.0f, -1000.0f); };
    s.modifier_keys = [] { return juce::ModifierKeys(); };
    s.alert = nullptr;
    s.native_box = nullptr;
    s.open_url = nullptr;
    s.music_folder = nullptr;
    s.choose_sound_file = nullptr;
    return window;
}

// A test with such a window over 110 empty host-parameter slots.
class Quiet_Window_Test : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui_init;
    std::vector<VARN_HOST_PARAM*> params = std::vector<VARN_HOST_PARAM*>(110, nullptr);
    std::unique_ptr<Zendra_Synth_GUI> window = quiet_window(params);
};
} // namespace zendra_test
