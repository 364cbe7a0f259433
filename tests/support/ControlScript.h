#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/COMMAND_POST.h"
#include "gui/components/control_seams.h"

// Scripting the editor's controls from a test: mouse events from the desktop's main mouse source,
// a pointer and popup menus through the controls' seams, the records a poster collected, and a
// log of what a host parameter's listeners heard.
namespace zendra_test
{
inline const juce::ModifierKeys kLeft{juce::ModifierKeys::leftButtonModifier};
inline const juce::ModifierKeys kRight{juce::ModifierKeys::rightButtonModifier};
inline const juce::ModifierKeys kCtrlLeft{juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier};
inline const juce::ModifierKeys kShiftLeft{juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier};
inline const juce::ModifierKeys kBothButtons{juce::ModifierKeys::leftButtonModifier |
                                             juce::ModifierKeys::rightButtonModifier};
inline const juce::ModifierKeys kNoButton{};

// An event for `c` at its local point (x, y).
inline juce::MouseEvent mouse_at(juce::Component& c, float x, float y, juce::ModifierKeys mods = kLeft)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, {x, y}, now,
                            1, false);
}

// One record as a test compares it.
struct Post
{
    int code = 0, index = 0, i1 = 0, i2 = 0;
    float f1 = 0.0f;
};

inline bool operator==(const Post& a, const Post& b)
{
    return a.code == b.code && a.index == b.index && a.i1 == b.i1 && a.i2 == b.i2 && std::abs(a.f1 - b.f1) < 1e-6f;
}

inline std::ostream& operator<<(std::ostream& os, const Post& p)
{
    return os << "{" << p.code << ", index " << p.index << ", i1 " << p.i1 << ", i2 " << p.i2 << ", f1 " << p.f1 << "}";
}

// Takes (and frees) what the poster collected, in order. Every record must carry the flag.
inline std::vector<Post> take_posts(POST_COMMAND& poster)
{
    std::vector<COMMAND_POST*> records;
    poster.fill_all_posts(&records);
    std::vector<Post> out;
    for (const COMMAND_POST* r : records)
    {
        EXPECT_TRUE(r->flag) << r->code;
        out.push_back({r->code, r->index, r->i1, r->i2, r->f1});
    }
    delete_all_command_posts(records);
    return out;
}

// The pointer and the popup menus under the test's control while it lives: menus are kept with
// their answer, which the test gives with answer().
class Scripted_Seams
{
public:
    juce::Point<int> pointer{-1000, -1000}; // in screen coordinates

    Scripted_Seams()
    {
        control_seams::set_pointer_source([this] { return pointer; });
        control_seams::set_menu_presenter(
            [this](const juce::PopupMenu& menu, control_seams::Menu_Done done)
            {
                menus.push_back(menu);
                pending.push_back(std::move(done));
            });
    }
    ~Scripted_Seams()
    {
        control_seams::set_pointer_source({});
        control_seams::set_menu_presenter({});
    }
    Scripted_Seams(const Scripted_Seams&) = delete;
    Scripted_Seams& operator=(const Scripted_Seams&) = delete;

    // Puts the pointer at `c`'s local point (x, y).
    void point_at(const juce::Component& c, int x, int y) { pointer = c.localPointToGlobal(juce::Point<int>(x, y)); }

    // Answers the oldest open menu with item `id` (0 dismisses it).
    void answer(int id)
    {
        ASSERT_FALSE(pending.empty()) << "no menu is open";
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(id);
    }

    std::vector<juce::PopupMenu> menus;
    std::vector<control_seams::Menu_Done> pending;
};

// An item of a menu as shown: its id, text, enabled state and, for a submenu, its items.
struct Menu_Entry
{
    int id = 0;
    std::string text;
    bool enabled = true;
    std::vector<Menu_Entry> items;
};

inline std::vector<Menu_Entry> entries(const juce::PopupMenu& menu)
{
    std::vector<Menu_Entry> out;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        Menu_Entry e{item.itemID, item.text.toStdString(), item.isEnabled, {}};
        if (item.subMenu != nullptr) e.items = entries(*item.subMenu);
        out.push_back(std::move(e));
    }
    return out;
}

// What a host parameter's listeners heard: 'b' gesture begins, 'v' a value, 'e' gesture ends.
class Param_Log : public juce::AudioProcessorParameter::Listener
{
public:
    struct Event
    {
        char kind;
        float value;
    };

    explicit Param_Log(juce::AudioProcessorParameter* p) : param(p)
    {
        if (param != nullptr) param->addListener(this);
    }
    ~Param_Log() override
    {
        if (param != nullptr) param->removeListener(this);
    }
    Param_Log(const Param_Log&) = delete;
    Param_Log& operator=(const Param_Log&) = delete;

    void parameterValueChanged(int, float v) override { events.push_back({'v', v}); }
    void parameterGestureChanged(int, bool starting) override { events.push_back({starting ? 'b' : 'e', 0.0f}); }

    // The kinds in order, for example "bve".
    std::string kinds() const
    {
        std::string s;
        for (const Event& e : events)
            s += e.kind;
        return s;
    }
    float last_value() const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == 'v') return it->value;
        return -1.0f;
    }

    juce::AudioProcessorParameter* param;
    std::vector<Event> events;
};
} // namespace zendra_test
