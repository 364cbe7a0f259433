/*
 * Draws the scrolling preset list and turns presses into scrolling or a load request. row_count
 * and view derive the rows and their pixel shift from the counts and scroll_position; paint and
 * mouseDown share them, so a press finds the row that was drawn. A press on the scroll bar grabs
 * the thumb or steps the position, while one on a preset selects it and leaves its path in
 * load_path with load_requested raised.
 */
#include "gui/components/PRESET_SCREEN_Draw.h"

#include <algorithm>
#include <cmath>

#include "gui/components/PRESET_CHOOSER.h"
#include "gui/components/paint_support.h"

PRESET_SCREEN_Draw::PRESET_SCREEN_Draw()
{
    setSize(296, 148);
}

PRESET_SCREEN_Draw::~PRESET_SCREEN_Draw()
{
    thumb_image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

juce::String PRESET_SCREEN_Draw::shown_name(const char* name)
{
    juce::String out;
    // Works byte by byte, so an accented letter stored as two UTF-8 bytes becomes two spaces.
    for (const char* c = name; c != nullptr && *c != 0; ++c)
    {
        char u = *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
        const bool kept = u == '/' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z');
        out += kept ? u : ' ';
    }
    return out;
}

namespace
{
constexpr juce::uint32 kLineColour = 0xff757676;
}

// Rows of the view: the presets and, when the folder holds more than the slots, one row that
// says so.
static int row_count(const PRESET_SCREEN_Draw& list)
{
    const int n = std::min(list.preset_count, PRESET_SCREEN_Draw::kPresetSlots);
    // Zero and negative counts pass through unchanged, so callers test for rows < 1. With 1024
    // presets listed and 5 left out the result is 1025.
    return n < 1 ? n : n + (list.presets_not_listed > 0 ? 1 : 0);
}

PRESET_SCREEN_Draw::View PRESET_SCREEN_Draw::view() const
{
    const int n = row_count(*this);
    View v;
    v.s = n <= kVisibleRows ? 0.0f : scroll_position;
    // The position, 0 to 1, spans the rows that do not fit. With 20 rows and s = 0.55, pos is 6.6:
    // row 6 comes first, shifted up by floor(0.6 * 18) = 10 pixels.
    const float pos = static_cast<float>(n - kVisibleRows) * v.s;
    v.first = static_cast<int>(std::floor(pos));
    v.offset = static_cast<int>(std::floor((pos - static_cast<float>(v.first)) * kRowHeight));
    return v;
}

void PRESET_SCREEN_Draw::paint(juce::Graphics& g)
{
    thumb_image = ZENDRA_IMAGE(resource_RESOURCES_bmp10012_png);
    if (folder_index == -1)
    {
        // Also makes mouseDown and mouseDrag ignore the list until the count is set again.
        preset_count = -1;
        return;
    }
    const int rows = row_count(*this);
    if (rows < 1) return;
    const int presets = std::min(preset_count, kPresetSlots);
    const int w = getWidth(), h = getHeight();
    const View v = view();
    g.setFont(gui_paint::font(18.0f, true, 0.7f));
    // At height 148 this draws up to nine rows, one more than kVisibleRows, because the offset can
    // push the first one partly out of view.
    for (int j = 0; j < rows && kRowHeight * j < h; ++j)
    {
        const float y = static_cast<float>(kRowHeight * j - v.offset);
        g.setColour(juce::Colour(kLineColour));
        g.drawLine(1.0f, y, static_cast<float>(w - 22), y);
        const int p = v.first + j;
        if (p >= 0 && p < presets)
        {
            g.setColour(juce::Colours::white.withAlpha(p == selected_index ? 1.0f : 0.65f));
            // display_name must run first: shown_name turns the full stop it looks for into a
            // space.
            g.drawText(shown_name(PRESET_CHOOSER::display_name(juce::String::fromUTF8(preset_names[p])).toRawUTF8()), 3,
                       static_cast<int>(y) + 4, w - 28, 12, juce::Justification::centredLeft, false);
        }
        else if (p == presets)
        {
            g.setColour(juce::Colours::white.withAlpha(0.65f));
            g.drawText(juce::String(presets_not_listed) + " " + juce::translate("MORE NOT LISTED"), 3,
                       static_cast<int>(y) + 4, w - 28, 12, juce::Justification::centredLeft, false);
        }
        // Closes the grid below the final row; longer lists end the loop before reaching it.
        if (j == rows - 1)
        {
            g.setColour(juce::Colour(kLineColour));
            g.drawLine(1.0f, y + kRowHeight, static_cast<float>(w - 22), y + kRowHeight);
        }
    }
    if (rows > kVisibleRows)
        gui_paint::blit(g, thumb_image, kScrollBarX, static_cast<int>(std::floor(static_cast<float>(h - 27) * v.s)) + 1, 17, 25, 890, 76);
}

void PRESET_SCREEN_Draw::mouseDown(const juce::MouseEvent& e)
{
    const int rows = row_count(*this);
    if (rows < 1) return;
    if (rows <= kVisibleRows) scroll_position = 0.0f;
    if (!e.mods.isLeftButtonDown() && !e.mods.isRightButtonDown()) return;
    const int y = e.y;
    if (e.x >= kScrollBarX)
    {
        if (rows <= kVisibleRows) return;
        // The same travel as in paint, which draws the thumb one pixel lower. At height 148 and
        // position 0.5, t is 60 and the thumb is grabbed from y 61 to 86.
        const int t = static_cast<int>(std::floor(static_cast<float>(getHeight() - 27) * scroll_position));
        if (y > t && y <= t + 26)
        {
            thumb_dragging = true;
            drag_start_position = scroll_position;
            drag_start_y = y;
        }
        else if (y >= 0 && y <= t)
            scroll_position = std::max(0.0f, scroll_position - 0.05f);
        else
            scroll_position = std::min(1.0f, scroll_position + 0.05f);
        repaint();
        return;
    }
    if (y < 0) return;
    const View v = view();
    const int presets = std::min(preset_count, kPresetSlots);
    // Undoes the shift of paint: with first 6 and offset 10, y = 30 gives 148 / 18 = row 8. A
    // press below a short list is clamped to its last row.
    const int row = std::min((y + kRowHeight * v.first + v.offset) / kRowHeight, rows - 1);
    if (row >= presets) return; // the row that counts the presets not listed
    // Without a folder the list holds no file (and a folder the list does not hold names none).
    if (folder_index < 0 || folder_index >= std::min(folder_count, kFolderSlots)) return;
    // Uses the whole stored names, not the shortened ones drawn, since this must name the real
    // file.
    const juce::String path = (base_path != nullptr ? juce::String::fromUTF8(base_path.get()) : juce::String()) +
                              juce::String::fromUTF8(folder_names[folder_index]) + separator +
                              juce::String::fromUTF8(preset_names[row]) + ".zdr";
    selected_index = row;
    repaint();
    // A cut path would name another file: a path that does not fit is refused.
    if (path.getNumBytesAsUTF8() >= static_cast<size_t>(kPostedPathBytes))
    {
        if (refused) refused(juce::translate("The path of this preset is too long to load:") + "\n" + path);
        return;
    }
    load_path = path;
    load_requested = true;
}

void PRESET_SCREEN_Draw::mouseDrag(const juce::MouseEvent& e)
{
    if (!thumb_dragging || preset_count < 1) return;
    const float travel = static_cast<float>(getHeight() - 25);
    // Measured from where the press began, so rounding does not build up between events. At height
    // 148, moving down 41 pixels adds 41 / 123, a third of the range.
    scroll_position = juce::jlimit(0.0f, 1.0f, drag_start_position - static_cast<float>(drag_start_y - e.y) / travel);
    repaint();
}

void PRESET_SCREEN_Draw::mouseUp(const juce::MouseEvent&)
{
    if (preset_count > 0) thumb_dragging = false;
}
