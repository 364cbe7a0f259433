/*
 * Draws a zone's sprite while `on` is set; a press only posts ZoneSwitch and leaves `on` as it is.
 */
#include "gui/components/ON_OFF.h"

#include "gui/components/control_posts.h"
#include "gui/components/paint_support.h"
#include "gui/layout_tables.h"

ON_OFF::ON_OFF(int zone_index, GUI_Exchange* shared) : zone(zone_index), exchange(shared)
{
    setBounds(getX(), getY(), 600, 400);
}

ON_OFF::~ON_OFF()
{
    sprite = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

void ON_OFF::paint(juce::Graphics& g)
{
    sprite = ZENDRA_IMAGE(resource_RESOURCES_bmp10014_png);
    if (zone < 0 || zone >= layout::kZoneCount || !on) return;
    const int column = layout::switch_sprite_column[zone];
    if (column < 0) return; // the tube switch has no sprite of its own
    const bool narrow = zone == 10 || zone == 11;
    const int w = narrow ? 31 : 35;
    const int a = narrow ? 4 : 0;
    const int b = zone == 7 ? 2 : 0;
    // Sprite cells are 35 pixels apart. In column 2 a narrow sprite starts at 70 + 4 = 74 and, 31
    // wide, ends at 105 like a full cell.
    gui_paint::blit(g, sprite, 0, 0, w, getHeight(), column * 35 + a, 35 + b);
}

void ON_OFF::mouseDown(const juce::MouseEvent&)
{
    post_control(*this, cmd::ZoneSwitch, zone, zone);
}
