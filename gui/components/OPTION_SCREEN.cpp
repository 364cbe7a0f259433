#include "gui/components/OPTION_SCREEN.h"

#include <cmath>

#include "gui/components/paint_support.h"

OPTION_SCREEN::OPTION_SCREEN(GUI_Exchange* shared) : exchange(shared)
{
    setSize(600, 400);
}

OPTION_SCREEN::~OPTION_SCREEN()
{
    thumb_image = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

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
    case kOptionChoice:
        return o.has_labels != 0 ? gui_paint::latin1(o.labels[o.bounded_int_value()]) : juce::String(" ");
    case kOptionInteger2:
        return o.int_value >= 0 && o.int_value < GUI_Exchange::kControllerNames
                   ? gui_paint::latin1(exchange->cc_name[o.int_value])
                   : juce::String(" ");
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
    }
    g.setColour(juce::Colour(0xff767676));
    g.drawRect(277, 0, 19, 170, 1);
    gui_paint::blit(g, thumb_image, 278, static_cast<int>(std::floor((h - 27) * scroll_position)) + 1, 17, 25, 873, 76);
}
