/*
 * Paints the LFO display in layers: a background, then either the step pattern (shape 17) or a
 * filled waveform, then the bottom edge, the tinted band and the type label. The order matters,
 * since later layers cover or tint earlier ones. Painting reads the public fields as they stand,
 * and a missing snapshot or shape simply leaves its layer out.
 */
#include "gui/components/LFO_SCREEN.h"

#include "engine/lfo_snapshots.h"

#include <algorithm>

#include <cmath>

#include "gui/components/paint_support.h"
#include "resources/artwork/lfo_screen_art.h"

LFO_SCREEN::LFO_SCREEN(GUI_Exchange* shared) : exchange(shared)
{
    setSize(600, 400);
}

LFO_SCREEN::~LFO_SCREEN()
{
    // The handles are dropped first because the cache frees only images that nobody else still
    // holds.
    skin = key_background = fill_strips = atlas = juce::Image();
    juce::ImageCache::releaseUnusedImages();
}

// The pattern of the current key, one 8-pixel step per column from x = 6 over y 10..88: each step's
// background and left separator, its note marker (none for a rest), its octave icon and its flag
// mark, and a separator closing the pattern.
void LFO_SCREEN::paint_note_sequencer(juce::Graphics& g)
{
    using namespace lfo_screen_art;
    const LFO_All_Data& d = *lfo_data;
    // The key selects a pattern and the pattern selects its steps, so each value is clamped before
    // it serves as an index.
    const int key = std::clamp(static_cast<int>(d.current_key), 0, 128);
    const int p = std::clamp(static_cast<int>(d.key_pattern[key]), 0, 128);
    const int length = std::clamp(static_cast<int>(d.pattern_length[p]), 0, 16);
    for (int k = 0; k < length; ++k)
    {
        const int x = 8 * k + 7;
        gui_paint::blit(g, atlas, x, 10, kStepBackground.w, kStepBackground.h, kStepBackground.x, kStepBackground.y);
        gui_paint::blit(g, atlas, x - 1, 10, kStepSeparator.w, kStepSeparator.h, kStepSeparator.x, kStepSeparator.y);
        const int note = d.note[p][k];
        // Note 0 sits at y = 71 and each note above it 5 pixels higher, up to y = 11 for note 12;
        // higher notes share that top row.
        if (note >= 0)
            gui_paint::blit(g, atlas, x, 71 - 5 * std::min(note, 12), kNoteMarker.w, kNoteMarker.h, kNoteMarker.x,
                            kNoteMarker.y);
        const Cell octave = octave_icon(std::clamp(static_cast<int>(d.octave[p][k]), -2, 2));
        gui_paint::blit(g, atlas, x, 76, octave.w, octave.h, octave.x, octave.y);
        if (d.step_flag[p][k] != 0)
            gui_paint::blit(g, atlas, x, 84, kFlagMark.w, kFlagMark.h, kFlagMark.x, kFlagMark.y);
    }
    // This is where the left separator of one more step would go: x = 134 after 16 steps.
    if (length > 0)
        gui_paint::blit(g, atlas, 8 * length + 6, 10, kStepSeparator.w, kStepSeparator.h, kStepSeparator.x,
                        kStepSeparator.y);
}

void LFO_SCREEN::paint(juce::Graphics& g)
{
    skin = ZENDRA_IMAGE(resource_RESOURCES_bmp10001_png);
    key_background = ZENDRA_IMAGE(resource_RESOURCES_bmp10010_png);
    fill_strips = ZENDRA_IMAGE(resource_RESOURCES_bmp10016_png);
    atlas = ZENDRA_IMAGE(resource_RESOURCES_bmp10017_png);
    const int W = getWidth(), H = getHeight();
    const bool key_rate = rate_index <= 10;

    if (key_rate && shape_index != 17)
        gui_paint::blit(g, key_background, 0, 0, W, H, 0, 0);
    else
        gui_paint::blit(g, skin, 0, 0, W, H, getX(), getY());

    // paint_note_sequencer dereferences lfo_data unchecked and relies on this test.
    if (shape_index == 17 && lfo_data != nullptr) paint_note_sequencer(g);

    if (shape_index != 17 && shape != nullptr && W >= 6)
    {
        const int K = (H - 7) / 2;
        const int column = key_rate ? lfo_screen_art::kFillColumnKeyTracking : lfo_screen_art::kFillColumnNormal;
        // The phase offset moves only shapes up to 10; an offset of 0.25 starts the curve at point
        // 256.
        const float o = shape_index <= 10 ? phase_offset * kShapePoints : 0.0f;
        for (int x = 3; x <= W - 3; ++x)
        {
            // The W - 5 columns span one cycle: x = 3 reads point 0 and, at W = 600, the last
            // column reads point 1022.
            const int i = static_cast<int>(static_cast<float>(x - 3) * kShapePoints / static_cast<float>(W - 5) + o);
            // The double modulo also brings negative indices into range: -1 becomes 1023.
            const float s = shape[static_cast<size_t>(((i % kShapePoints) + kShapePoints) % kShapePoints)];
            // With H = 107, K is 50, so s = 1 gives level 0, s = 0 gives 50 and s = -1 gives 100.
            // At s = 0.5 the level is 25 and the fill covers rows 30 to 104.
            const float level = (1.0f - s) * static_cast<float>(K);
            const int y = static_cast<int>(level);
            const int bottom = 2 * K + 5;
            if (bottom > y + 5) gui_paint::blit(g, fill_strips, x, y + 5, 1, bottom - (y + 5), column, y + 5);
            if (shape_index != 15 || s > -1.0f)
            {
                // The fraction lost in truncating the level becomes the opacity of the pixel above
                // the fill, which softens the curve's steps.
                g.setColour(juce::Colours::white.withAlpha(level - std::floor(level)));
                g.fillRect(x, y + 4, 1, 1);
            }
        }
    }
    // Puts the panel's own two bottom rows back over whichever background was drawn.
    gui_paint::blit(g, skin, 0, H - 2, W, 2, getX(), getY() + H - 2);

    if (type_index == 0 || type_index == 1)
    {
        // The band tints the lower half of the display, from row 53 at H = 107.
        g.setColour(juce::Colours::yellow.withAlpha(0.29f));
        g.fillRect(3, (H - 6) / 2 + 3, W - 5, (H - 4) / 2);
    }
    if (type_index >= 0 && type_index <= 3)
    {
        const lfo_screen_art::Cell label = lfo_screen_art::type_label(type_index);
        g.setOpacity(0.29f);
        gui_paint::blit(g, atlas, 6, 6, label.w, label.h, label.x, label.y);
        g.setOpacity(1.0f);
    }
}
