#pragma once

// The LFO screen's own pictures (140 x 91 screen at window (602, 32)), embedded beside the other
// images as BinaryData::resource_RESOURCES_bmp10010_png, ..._bmp10016_png and ..._bmp10017_png.
// Plain numbers only, so the editor and the generator read the same geometry. Rectangles are
// (x, y, w, h) in pixels of the image named.

namespace lfo_screen_art
{

struct Cell
{
    int x, y, w, h;
};

constexpr int kScreenWidth = 140;
constexpr int kScreenHeight = 91;

// bmp10010: the background drawn instead of the skin's part while the rate is a key-tracking
// one (rate index 10 or less); the screen's own size, drawn at (0, 0).
constexpr Cell kKeyBackground{0, 0, kScreenWidth, kScreenHeight};

// bmp10016: fill strips, one column per background, kScreenHeight rows. A curve column filled
// from y0 to y1 copies rows y0..y1 of its strip to the same rows of the screen.
constexpr int kFillWidth = 2;
constexpr int kFillHeight = kScreenHeight;
constexpr int kFillColumnNormal = 0;
constexpr int kFillColumnKeyTracking = 1;

// bmp10017: the sprite atlas, kAtlasWidth x kAtlasHeight.
constexpr int kAtlasWidth = 129;
constexpr int kAtlasHeight = 123;
// The 129 x 11 label of LFO type t (0 "SYNC BI.", 1 "VOICE BI.", 2 "SYNC UNI", 3 "VOICE UNI."),
// drawn at (6, 6) of the screen.
constexpr Cell type_label(int t)
{
    return {0, 11 * t, 129, 11};
}
// The 7 x 7 octave icon of octave o (-2..+2), drawn at (step x, 76).
constexpr Cell octave_icon(int o)
{
    return {8 * (o + 2), 44, 7, 7};
}
// A step's background (7 x 79, drawn at (step x, 10)) and the 1 x 79 separator left of each step
// and after the last one.
constexpr Cell kStepBackground{40, 44, 7, 79};
constexpr Cell kStepSeparator{48, 44, 1, 79};
// The 7 x 4 note marker (drawn at y = 71 - 5 x note) and the 7 x 4 flag mark (drawn at y 84).
constexpr Cell kNoteMarker{50, 44, 7, 4};
constexpr Cell kFlagMark{50, 49, 7, 4};

} // namespace lfo_screen_art
