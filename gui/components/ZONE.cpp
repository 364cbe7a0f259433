/*
 * Paints one background panel and posts a command when it is pressed. The constructor copies the
 * darkened pictures' positions from the layout tables, while the normal ones are read from the
 * exchange at each paint.
 */
#include "gui/components/ZONE.h"

#include "gui/components/control_posts.h"
#include "gui/components/paint_support.h"
#include "gui/layout_tables.h"

ZONE::ZONE(int zone_index, GUI_Exchange* shared) : zone(zone_index), exchange(shared)
{
    for (int z = 0; z < layout::kZoneCount; ++z)
    {
        // Both arrays hold 14 entries, so kZoneCount must not exceed that.
        masked_x[z] = layout::zones[z].masked_x;
        masked_y[z] = layout::zones[z].masked_y;
    }
    setBounds(getX(), getY(), 850, 558);
}

ZONE::~ZONE()
{
    skin = masked_atlas = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

bool ZONE::hitTest(int x, int y)
{
    if (zone != 0) return true;
    // The title strip spans window x 1..269, y 1..30; zone 0 starts at window x 100.
    const int wx = x + getX();
    const int wy = y + getY();
    return !(wx >= 1 && wx <= 269 && wy >= 1 && wy <= 30);
}

void ZONE::paint(juce::Graphics& g)
{
    skin = ZENDRA_IMAGE(resource_RESOURCES_bmp10001_png);
    masked_atlas = ZENDRA_IMAGE(resource_RESOURCES_bmp10019_png);
    if (exchange == nullptr || zone < 0 || zone >= layout::kZoneCount) return;
    const int w = getWidth(), h = getHeight();
    const bool masked = !on && exchange->option_on(GUI_Exchange::kMaskUnusedPanels);
    if (!masked)
    {
        // Zone 0 draws nothing in its normal state.
        if (zone != 0) gui_paint::blit(g, skin, 0, 0, w, h, exchange->zone_x[zone], exchange->zone_y[zone]);
        return;
    }
    // A masked zone that cannot be dimmed is left undrawn.
    if (zone_is_dimmable(zone)) gui_paint::blit(g, masked_atlas, 0, 0, w, h, masked_x[zone], masked_y[zone]);
}

void ZONE::mouseDown(const juce::MouseEvent&)
{
    post_control(*this, cmd::ZoneClick);
}
