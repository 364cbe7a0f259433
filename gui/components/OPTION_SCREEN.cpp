/*
 * Shows the option records as a scrolling list and edits them in place. scroll_position (0..1)
 * goes through first_line() to a top line and pixel offset, which paint() and line_at() both use,
 * so what is drawn and what reacts stay aligned; slot_of_line() then leads from a line to its
 * record. A press hands the record to RV_Function_OPTION(), whose result becomes edited_slot and
 * receives the drag steps until the release. Edits change the shared record first and then post a
 * copy of it. File choices finish later, in file_chosen().
 */
#include "gui/components/OPTION_SCREEN.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>

#include "engine/command_codes.h"
#include "formats/bounded_text.h"

#include "gui/components/paint_support.h"

namespace
{
constexpr int kSwitchTips = GUI_Exchange::kShowTips;
// The analog-defect levels post once, at release: each post rebuilds tables in the engine.
bool posts_at_release(int slot)
{
    return slot == 35 || slot == 36;
}
} // namespace

OPTION_SCREEN::OPTION_SCREEN(GUI_Exchange* shared) : exchange(shared)
{
    setSize(600, 400);
    // A replaceable function, so the file dialog can be swapped out. The chooser is kept in a
    // member because launchAsync() returns at once and the object must outlive the open dialog. A
    // cancelled dialog yields an empty File, reported as not confirmed.
    choose_file = [this](const juce::File& start, File_Done done)
    {
        chooser = std::make_unique<juce::FileChooser>(juce::translate("Choose a file to open..."), start, "*", true);
        chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [done](const juce::FileChooser& fc)
                             {
                                 const juce::File result = fc.getResult();
                                 done(result != juce::File(), result);
                             });
    };
}

OPTION_SCREEN::~OPTION_SCREEN()
{
    thumb_image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

// A linear search in which the lowest matching slot wins if two records claim one line. It reads
// `exchange` unchecked, so callers test it for null first.
int OPTION_SCREEN::slot_of_line(int line) const
{
    for (int s = 0; s < kUsedSlots; ++s)
    {
        const Option_type& o = exchange->option[s];
        if (o.in_use != 0 && o.hidden == 0 && o.position == line) return s;
    }
    return 0;
}

bool OPTION_SCREEN::counts_as_heading(int line) const
{
    const int kind = exchange->option[slot_of_line(line)].kind;
    return kind == kOptionTitle || kind == kOptionSection;
}

void OPTION_SCREEN::first_line(int& line, int& top) const
{
    const int n = exchange->option_line_count;
    const float s = scroll_position;
    const float t = static_cast<float>(n - 12) * s;
    int i = static_cast<int>(std::floor(t));
    int o = static_cast<int>(std::floor((t - static_cast<float>(i)) * kLineHeight));
    // The backward steps are skipped at position 1.0, where moving the start up would push the
    // last lines out of view. The i tests keep the looked-up line from going negative.
    if (i >= 1 && counts_as_heading(i - 1) && s < 1.0f)
    {
        i -= 1;
        o = 0;
    }
    if (i > 1 && counts_as_heading(i - 2) && s < 1.0f)
    {
        i -= 2;
        o = 0;
    }
    if (counts_as_heading(i + 1))
    {
        i += 1;
        o = 0;
    }
    line = i;
    // A heading on the first line is drawn unshifted, so it is never cut at the top.
    top = 1 - (counts_as_heading(i) ? 0 : o);
}

juce::String OPTION_SCREEN::value_text(const Option_type& o) const
{
    switch (o.kind)
    {
    case kOptionTitle:
    case kOptionSection:
        return " ";
    case kOptionOnOff:
        return o.on ? "ON" : "OFF";
    case kOptionInteger:
        return juce::String(o.int_value);
    case kOptionFloat:
        return juce::String::formatted("%f", static_cast<double>(o.float_value));
    // The stored number goes through bounded_int_value() before it indexes the labels, whereas
    // controller numbers are range-checked here and show a blank when no name exists.
    case kOptionChoice:
        return o.has_labels != 0 ? gui_paint::latin1(o.labels[o.bounded_int_value()]) : juce::String(" ");
    case kOptionInteger2:
        return o.int_value >= 0 && o.int_value < GUI_Exchange::kControllerNames
                   ? gui_paint::latin1(exchange->cc_name[o.int_value])
                   : juce::String(" ");
    // For a file option label 0 is the short name to show; file_chosen() keeps the full path in
    // label 1.
    case kOptionPath:
    case kOptionPath2:
        return o.has_labels != 0 ? gui_paint::latin1(o.labels[0]) : juce::String(" ");
    default:
        return gui_paint::latin1(o.name);
    }
}

void OPTION_SCREEN::paint(juce::Graphics& g)
{
    thumb_image = ZENDRA_IMAGE(resource_RESOURCES_bmp10012_png);
    if (exchange == nullptr) return;
    const int w = getWidth(), h = getHeight();
    int first = 0, top = 1;
    first_line(first, top);
    g.setFont(gui_paint::font(14.0f, true, 0.8f));
    // Thirteen lines, because a first line shifted upwards uncovers part of one more at the
    // bottom. Lines without a record fall back to slot 0.
    for (int k = first; k < first + 13; ++k)
    {
        const int y = top + kLineHeight * (k - first);
        const Option_type& o = exchange->option[slot_of_line(k)];
        juce::uint32 fill = 0xff282a27;
        if (o.kind == kOptionTitle)
            fill = 0xffc0c0c0;
        else if (o.kind == kOptionSection)
            fill = 0xff707070;
        else if (o.kind == kOptionPath || o.kind == kOptionPath2)
            fill = 0xff533b27;
        g.setColour(juce::Colour(fill));
        g.fillRect(0, y, w - 24, kLineHeight);
        g.setColour(juce::Colour(0xff585a59));
        g.drawRect(0, y - 1, w - 24, 15, 1);
        g.setColour(juce::Colours::white);
        g.drawText(gui_paint::latin1(o.name), 2, y, w - 27, 11, juce::Justification::centredLeft, true);
        g.drawText(value_text(o), 2, y, w - 27, 11, juce::Justification::centredRight, false);
        const int slot = slot_of_line(k);
        if (pressed_level[slot] != 0.0f || hover_level[slot] != 0.0f)
        {
            g.setColour(juce::Colours::white.withAlpha(pressed_level[slot] != 0.0f ? 0.3f : 0.08f));
            // 13 rows high, the same rows line_at() accepts, and a pressed record takes the
            // stronger tint over a hovered one.
            g.fillRect(0, y, w - 24, 13);
        }
    }
    g.setColour(juce::Colour(0xff767676));
    g.drawRect(277, 0, 19, 170, 1);
    gui_paint::blit(g, thumb_image, 278, static_cast<int>(std::floor(static_cast<float>(h - 27) * scroll_position)) + 1, 17, 25, 873, 76);
}

// --- mouse ---------------------------------------------------------------------------------------

int OPTION_SCREEN::line_at(int y) const
{
    if (exchange == nullptr) return -1;
    int first = 0, top = 1;
    first_line(first, top);
    // Needed before the division: integer division truncates toward zero, so a point just above
    // the list would otherwise count as the first line.
    if (y < top) return -1;
    const int k = first + (y - top) / kLineHeight;
    // 13 of a line's 14 rows react.
    if ((y - top) % kLineHeight > 12 || k < 0 || k >= exchange->option_line_count) return -1;
    // Only section lines are refused. A title can be pressed and highlighted, but
    // RV_Function_OPTION() changes nothing for it.
    if (exchange->option[slot_of_line(k)].kind == kOptionSection) return -1;
    return k;
}

void OPTION_SCREEN::mouseMove(const juce::MouseEvent& e)
{
    const bool outside = e.x < 0 || e.y < 0 || e.x > 274 || e.y > 177;
    // Read before the highlights are cleared, so moving about outside the list repaints only once,
    // when a highlight has to go.
    const bool any = std::any_of(std::begin(hover_level), std::end(hover_level), [](float v) { return v != 0.0f; });
    std::fill(std::begin(hover_level), std::end(hover_level), 0.0f);
    if (outside)
    {
        if (any) repaint();
        return;
    }
    const int line = line_at(e.y);
    if (line >= 0) hover_level[slot_of_line(line)] = 1.0f;
    repaint();
}

void OPTION_SCREEN::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown() || e.mods.isCtrlDown() || exchange == nullptr) return;
    if (e.x > 277)
    {
        const int h = getHeight();
        // Same thumb position as in paint(). A press above or below the thumb scrolls by 0.05; a
        // press on it stores the start values that mouseDrag() measures from.
        const int thumb = static_cast<int>(std::floor(static_cast<float>(h - 27) * scroll_position));
        if (e.y >= 0 && e.y <= thumb)
            scroll_position = std::max(0.0f, scroll_position - 0.05f);
        else if (e.y > thumb && e.y <= thumb + 26)
        {
            thumb_dragging = true;
            thumb_drag_start_scroll = scroll_position;
            thumb_drag_start_y = e.y;
        }
        else
            scroll_position = std::min(1.0f, scroll_position + 0.05f);
        repaint();
        return;
    }
    const int line = line_at(e.y);
    if (line < 0) return;
    std::fill(std::begin(pressed_level), std::end(pressed_level), 0.0f);
    const int slot = slot_of_line(line);
    // Edits completed by the press itself return -1, so toggles, short choice lists and file
    // choices get neither a highlight nor drag steps.
    edited_slot = RV_Function_OPTION(slot, 1, e.y);
    if (edited_slot != -1 && edited_slot < kUsedSlots) pressed_level[edited_slot] = 1.0f;
    // Must follow the edit above: by now the switch holds its new state, and that state selects
    // the message.
    if (slot == kSwitchTips)
        if (juce::Component* parent = getParentComponent())
            parent->postCommandMessage(exchange->option[kSwitchTips].on ? 77 : 55);
}

void OPTION_SCREEN::mouseDrag(const juce::MouseEvent& e)
{
    if (thumb_dragging)
    {
        const float span = static_cast<float>(getHeight() - 25);
        scroll_position =
            std::clamp(thumb_drag_start_scroll - static_cast<float>(thumb_drag_start_y - e.y) / span, 0.0f, 1.0f);
        repaint();
    }
    if (edited_slot >= 0)
    {
        RV_Function_OPTION(edited_slot, 5, e.y);
        repaint();
    }
}

void OPTION_SCREEN::mouseUp(const juce::MouseEvent&)
{
    thumb_dragging = false;
    edited_slot = -1;
    // The highlight doubles as the record of what was being edited: a slot that posts at release
    // is sent here even if the pointer never moved.
    for (int slot = 0; slot < kUsedSlots; ++slot)
    {
        if (pressed_level[slot] == 0.0f) continue;
        pressed_level[slot] = 0.0f;
        repaint();
        if (posts_at_release(slot)) post_option(slot);
    }
}

void OPTION_SCREEN::post_option(int slot)
{
    if (exchange == nullptr || slot < 0 || slot >= kUsedSlots) return;
    // The copy is taken at this moment, so later edits of the shared record do not alter what was
    // posted. This class does not keep or free it.
    POST(true, cmd::SetOption, 0, 0, 0, 0, 0, 0, 0, slot, 0, 0, new Option_type(exchange->option[slot]), nullptr,
         nullptr);
}

int OPTION_SCREEN::RV_Function_OPTION(int slot, int action, int y)
{
    if (exchange == nullptr || slot < 0 || slot >= kUsedSlots) return -1;
    Option_type& o = exchange->option[slot];
    if (o.in_use == 0 || o.hidden != 0) return -1;
    repaint();
    const bool press = action == 1;
    // Integer drags move `step` per two pixels upwards, truncated toward zero.
    auto drag_integer = [&](int step, int divisor, bool floor_division)
    {
        // Positive when the pointer is above the press point. From value 60, 9 pixels up with
        // divisor 2 give 4 steps: 64 with step 1, 100 with step 10. The value is always rebuilt
        // from the one at the press, so steps do not accumulate.
        const int moved = static_cast<int>(o.drag_start) - y;
        const int steps =
            floor_division ? static_cast<int>(std::floor(static_cast<double>(moved) / divisor)) : moved / divisor;
        const int value = static_cast<int>(o.drag_value) + step * steps;
        // std::clamp() is undefined when the lower bound exceeds the upper one, so a reversed
        // range is pinned to int_min.
        o.int_value = o.int_max < o.int_min ? o.int_min : std::clamp(value, o.int_min, o.int_max);
    };
    auto start_drag = [&](float value)
    {
        o.drag_start = static_cast<float>(y);
        o.drag_value = value;
        return slot;
    };
    switch (o.kind)
    {
    case kOptionSection:
        return -1;
    case kOptionOnOff:
        if (!press) return slot;
        o.on = !o.on;
        post_option(slot);
        return -1;
    case kOptionInteger:
    case kOptionInteger2:
    {
        if (press) return start_drag(static_cast<float>(o.int_value));
        // Wide ranges move faster: step 1 up to a span of 200, 10 up to 1000, and 50 beyond that.
        const int span = std::abs(o.int_max - o.int_min);
        drag_integer(span <= 200 ? 1 : (span <= 1000 ? 10 : 50), 2, false);
        if (!posts_at_release(slot)) post_option(slot);
        return slot;
    }
    case kOptionFloat:
        if (press) return start_drag(o.float_value);
        // One float_step per pixel. The inner max() gives clamp() a valid range even if float_max
        // is below float_min.
        o.float_value = std::clamp(static_cast<float>(static_cast<int>(o.drag_start) - y) * o.float_step + o.drag_value,
                                   o.float_min, std::max(o.float_min, o.float_max));
        post_option(slot);
        return slot;
    case kOptionChoice:
        // Fewer than six labels are stepped through by presses, wrapping from int_max to int_min;
        // longer lists are dragged.
        if (o.label_count < 6)
        {
            if (!press) return slot;
            o.int_value = o.int_value >= o.int_max ? o.int_min : o.int_value + 1;
            o.int_value = o.int_max < o.int_min ? o.int_min : std::clamp(o.int_value, o.int_min, o.int_max);
            post_option(slot);
            return -1;
        }
        if (press) return start_drag(static_cast<float>(o.int_value));
        // 8 pixels per entry with floor division: going up takes 8 pixels for the first step,
        // while one pixel down already gives floor(-1 / 8) = -1.
        drag_integer(1, 8, true);
        post_option(slot);
        return slot;
    case kOptionPath2:
    {
        if (!press) return slot;
        const juce::File start = juce::File::getSpecialLocation(juce::File::userMusicDirectory)
                                     .getChildFile(juce::translate("ZendraSynth Arvend Data"));
        // The dialog answers after this call has returned, and the screen may be gone by then.
        juce::Component::SafePointer<OPTION_SCREEN> self(this);
        if (choose_file)
            choose_file(start,
                        [self, slot](bool confirmed, const juce::File& file)
                        {
                            if (self != nullptr) self->file_chosen(slot, confirmed, file);
                        });
        return -1;
    }
    default:
        return slot;
    }
}

void OPTION_SCREEN::file_chosen(int slot, bool confirmed, const juce::File& file)
{
    if (exchange == nullptr || slot < 0 || slot >= kUsedSlots) return;
    Option_type& o = exchange->option[slot];
    if (confirmed)
    {
        const juce::String full = file.getFullPathName();
        const size_t bytes = full.getNumBytesAsUTF8();
        // A path that does not fit the record's path text (or the chooser's buffer) is refused
        // whole, never cut: a cut path would name another file.
        if (bytes >= sizeof(chosen_path) || bytes >= static_cast<size_t>(kOptionLabelSize)) return;
        std::memcpy(chosen_path, full.toRawUTF8(), bytes + 1);
    }
    // Empty means no file has been accepted yet: the line shows a prompt and nothing is posted.
    if (chosen_path[0] == 0)
    {
        copy_text_bounded(o.labels[0], kOptionLabelSize, "CHOOSE");
        o.has_labels = 1;
        repaint();
        return;
    }
    juce::String name = juce::File(juce::String::fromUTF8(chosen_path)).getFileName();
    // A three-letter extension is not shown.
    if (name.length() >= 4 && name[name.length() - 4] == '.') name = name.dropLastCharacters(4);
    // Both labels and the count must be in place before post_option(), because it copies the
    // record as it stands. "kick.wav" is shown as "kick" while label 1 keeps the whole path.
    copy_text_bounded(o.labels[0], kOptionLabelSize, name.toRawUTF8());
    copy_text_bounded(o.labels[1], kOptionLabelSize, chosen_path);
    o.has_labels = 1;
    if (o.label_count < 2) o.label_count = 2;
    repaint();
    post_option(slot);
}
