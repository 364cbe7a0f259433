// The LFO screen fed by the engine's snapshot (524): the three indices it takes from it, and the
// note-sequencer pattern it draws from it, checked against an atlas whose cells have unique colours.
#include <gtest/gtest.h>

#include "ZendraArtwork.h"
#include "engine/command_codes.h"
#include "engine/lfo_snapshots.h"
#include "gui/Zendra_Synth_GUI.h"
#include "gui/components/LFO_SCREEN.h"
#include "gui/post_take.h"
#include "resources/artwork/lfo_screen_art.h"
#include "tests/support/EditorRecords.h"

namespace
{
using zendra_test::Record_Batch;

// Feeds the window one hand-filled snapshot, then reads single pixels of the screen's rendering to
// tell which atlas cell was drawn where.
class EditorLfoScreen : public zendra_test::Quiet_Window_Test
{
protected:
    // Destroyed before the base fixture's members, so the test gives its snapshot back and clears
    // the screen's pointer before it ends.
    LfoSnapshotPool pool{2};
};

const juce::Colour kMarker{0xffff0000}, kFlag{0xff00ff00}, kStep{0xff0000ff}, kSeparator{0xffffff00};

// Paints only the four cells the test looks for; the rest of the image stays transparent, so any
// other cell drawn cannot pass for one of them.
juce::Image coloured_atlas()
{
    using namespace lfo_screen_art;
    juce::Image atlas(juce::Image::ARGB, kAtlasWidth, kAtlasHeight, true);
    juce::Graphics g(atlas);
    const auto fill = [&g](const Cell& c, juce::Colour colour)
    {
        g.setColour(colour);
        g.fillRect(c.x, c.y, c.w, c.h);
    };
    fill(kStepBackground, kStep);
    fill(kStepSeparator, kSeparator);
    fill(kNoteMarker, kMarker);
    fill(kFlagMark, kFlag);
    return atlas;
}

TEST_F(EditorLfoScreen, TheSnapshotSetsTheIndicesAndThePatternIsDrawnFromIt)
{
    LFO_All_Data* snapshot = pool.take();
    ASSERT_NE(snapshot, nullptr);
    snapshot->type = 0.6f;   // type 2
    snapshot->rate = 0.5f;   // rate 22
    snapshot->shape = 0.99f; // shape 17, the note sequencer
    // The pattern is found in two steps, key 5 to pattern 3; all the step data below therefore
    // goes into row 3.
    snapshot->current_key = 5;
    snapshot->key_pattern[5] = 3;
    snapshot->pattern_length[3] = 4;
    for (int k = 0; k < 16; ++k)
    {
        snapshot->note[3][k] = -1;
        snapshot->octave[3][k] = 0;
        snapshot->step_flag[3][k] = 0;
    }
    snapshot->note[3][1] = 5; // a marker at y = 71 - 25 = 46 in step 1 (x 15..21)
    snapshot->step_flag[3][2] = 1;

    Record_Batch batch;
    batch.add(cmd::LfoSnapshot).object = snapshot;
    window->COMMAND_execute_GUI_POST(&batch.posts);
    LFO_SCREEN& screen = *window->lfo_screen;
    ASSERT_EQ(screen.lfo_data, snapshot) << "the screen holds the newest snapshot";
    EXPECT_EQ(screen.type_index, 2);
    EXPECT_EQ(screen.rate_index, 22);
    EXPECT_EQ(screen.shape_index, 17);

    const juce::Image atlas = coloured_atlas();
    // JUCE's image cache keys an image loaded from memory by the address of its data, so filing
    // the coloured atlas under the resource's address makes a lookup of that resource return it.
    juce::ImageCache::addImageToCache(atlas, static_cast<juce::int64>(reinterpret_cast<juce::pointer_sized_int>(
                                                 BinaryData::resource_RESOURCES_bmp10017_png)));
    // At scale 1 image pixels equal component coordinates. Steps are 8 pixels apart, so step k is
    // sampled at x = 10 + 8k: 18 for step 1, 26 for step 2.
    const juce::Image shot = screen.createComponentSnapshot(screen.getLocalBounds(), false, 1.0f);
    EXPECT_EQ(shot.getPixelAt(18, 47), kMarker) << "the note of step 1";
    EXPECT_EQ(shot.getPixelAt(10, 47), kStep) << "step 0 is a rest: its background shows";
    EXPECT_EQ(shot.getPixelAt(26, 85), kFlag) << "the flag of step 2";
    EXPECT_EQ(shot.getPixelAt(8 * 4 + 6, 30), kSeparator) << "the separator closing the pattern";
    // x = 50 would be step 5, while a length of 4 ends the pattern after step 3.
    EXPECT_NE(shot.getPixelAt(8 * 5 + 10, 30), kStep) << "nothing past the pattern's length";

    screen.atlas = juce::Image();
    juce::ImageCache::releaseUnusedImages();
    post_take::object_free(cmd::LfoSnapshot, screen.lfo_data);
    screen.lfo_data = nullptr;
}
} // namespace
