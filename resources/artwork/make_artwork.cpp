// Draws every image of the editor and writes them as PNG files named for the resources they
// become: make_artwork <output folder> <regular font> <bold font> [--preview <file>]
// The preview pastes knob frames, lit lights and switches onto the skin, for looking at.

#include "artwork.h"

#include <cstdio>

namespace
{
// Replaces the file with one image as PNG. The old file is deleted first because
// juce::FileOutputStream starts at the end of an existing file, so the new PNG would land behind
// the old bytes. A failed open or write prints the path and returns false, which main turns into
// exit code 1.
bool write_png(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    if (!out.openedOk() || !png.writeImageToStream(image, out))
    {
        std::fprintf(stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    return true;
}

// Composites `from` of src onto `at` of dst by alpha; unequal sizes would be rescaled.
void paste(juce::Image& dst, juce::Rectangle<int> at, const juce::Image& src, juce::Rectangle<int> from)
{
    juce::Graphics g(dst);
    g.drawImage(src, at.getX(), at.getY(), at.getWidth(), at.getHeight(), from.getX(), from.getY(), from.getWidth(),
                from.getHeight());
}

// The skin with a few knobs turned, lights lit and switches on, as a musician would see it.
juce::Image preview(const juce::Image& skin, const juce::Image& k45, const juce::Image& k32, const juce::Image& wheel,
                    const juce::Image& lights, const juce::Image& switches, const juce::Image& tube,
                    const juce::Image& meters)
{
    // A deep copy, because juce::Image copies share their pixels and the pastes below would
    // otherwise change the skin that is saved.
    auto out = skin.createCopy();
    for (int k = 0; k < layout::kKnobCount; ++k)
    {
        if ((k >= 3 && k <= 14) || (k >= 18 && k <= 23) || (k >= 44 && k <= 55)) continue;
        const auto place = art::rect(layout::knob_place(k));
        // Multiplying by 23, which has no common factor with 64, spreads the knobs over all
        // positions: knob 1 shows frame 23, knob 2 frame 46, knob 74 frame 1702 % 64 = 38.
        const int frame = (k * 23) % 64;
        if (k == 74)
            paste(out, place, wheel, {frame * 31, 0, 31, 74});
        else if (place.getWidth() == 32)
            paste(out, place, k32, {frame * 32, layout::knobs[k].strip_y, 32, 32});
        else
            paste(out, place, k45, {frame * 45, layout::knobs[k].strip_y, 45, 45});
    }
    for (const auto& l : layout::lights)
    {
        // The sprite sheet has one 16-pixel column per light and one row per level, so level 5
        // reads from y = 80.
        const int level = (l.index == 0 || l.index == 5 || l.index == 9 || l.index == 14 || l.index == 18) ? 5 : 0;
        paste(out, art::rect(l.bounds), lights, {16 * l.index, 16 * level, 16, 16});
    }
    for (int z = 0; z < layout::kZoneCount; ++z)
    {
        const int c = layout::switch_sprite_column[z];
        if (c < 0 || z == 11) continue;
        const auto b = art::rect(layout::zones[z].switch_bounds);
        // Offsets into the 35-pixel sprite cell: zone 10 starts 4 pixels in from the left, zone 7
        // starts 2 pixels down, at y = 37.
        const int a = (z == 10 || z == 11) ? 4 : 0, bb = z == 7 ? 2 : 0;
        paste(out, b, switches, {35 * c + a, 35 + bb, b.getWidth(), b.getHeight()});
    }
    // Frame 5 of the tube starts at x = 700. The two meters use separate rows of their sheet, at y
    // = 0 and y = 67, and show frames 5 and 4.
    paste(out, {16, 439, 140, 111}, tube, {140 * 5, 0, 140, 111});
    paste(out, {738, 466, 18, 67}, meters, {18 * 5, 0, 18, 67});
    paste(out, {805, 466, 18, 67}, meters, {18 * 4, 67, 18, 67});
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: %s <output folder> <regular font> <bold font> [--preview <file>]\n", argv[0]);
        return 2;
    }
    // Arguments are resolved against the working directory; getChildFile returns an absolute path
    // unchanged.
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    art::load_fonts(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]),
                    juce::File::getCurrentWorkingDirectory().getChildFile(argv[3]));

    // Fonts must be loaded by now, since the check measures text. It stops the run before any
    // image is drawn or written.
    const auto faults = art::label_faults(art::skin_labels());
    if (!faults.isEmpty())
    {
        for (const auto& f : faults)
            std::fprintf(stderr, "label fault: %s\n", f.toRawUTF8());
        return 1;
    }

    // Sprites that sit on the window take their background from the skin before the unlit
    // controls are drawn onto it, so that frame 0 of each equals the finished skin.
    const auto base = art::draw_skin();
    const auto k45 = art::knob_strip(base, 45);
    const auto k32 = art::knob_strip(base, 32);
    const auto wheel = art::pitch_wheel_strip(base);
    const auto lights = art::light_sprites(base);
    const auto switches = art::switch_sprites(base);
    const auto tube = art::tube_frames(base);
    const auto meters = art::master_meter_frames(base);
    const auto atlas = art::screen_atlas(base);
    // The copy has its own pixels, so drawing the unlit controls leaves base as it was.
    auto skin = base.createCopy();
    art::draw_unlit_controls(skin);

    struct Output
    {
        const char* name;
        juce::Image image;
    };
    // Each name becomes resource_RESOURCES_<name>.png, from which the BinaryData identifier is
    // formed, so renaming an entry changes what the editor must refer to. The key background and
    // the masked zones are given the finished skin, so they include the unlit controls.
    const Output outputs[] = {
        {"bmp10001", skin},
        {"random", art::randomizer_icon()},
        {"bmp10002", k45},
        {"bmp10003", k32},
        {"bmp10004", tube},
        {"bmp10005", wheel},
        {"bmp10006", art::envelope_gradient(0)},
        {"bmp10007", art::envelope_gradient(1)},
        {"bmp10008", art::envelope_gradient(2)},
        {"bmp10009", art::frame_page_background()},
        {"bmp10010", art::lfo_key_background(skin)},
        {"bmp10011", art::envelope_page_background()},
        {"bmp10012", atlas},
        {"bmp10013", lights},
        {"bmp10014", switches},
        {"bmp10015", art::tools_and_page_icons()},
        {"bmp10016", art::lfo_fill_strips()},
        {"bmp10017", art::lfo_sprites()},
        {"bmp10019", art::masked_zone_atlas(skin)},
        {"bmp10020", meters},
    };
    // An existing folder counts as success. The first failed write ends the run and leaves the
    // files written before it in place.
    if (!folder.createDirectory()) return 1;
    for (const auto& o : outputs)
        if (!write_png(o.image, folder.getChildFile(juce::String("resource_RESOURCES_") + o.name + ".png"))) return 1;

    // Options start after the three required arguments. The bound i + 1 < argc guarantees a file
    // name after --preview; a trailing --preview is ignored.
    for (int i = 4; i + 1 < argc; ++i)
        if (juce::String(argv[i]) == "--preview")
            if (!write_png(preview(skin, k45, k32, wheel, lights, switches, tube, meters),
                           juce::File::getCurrentWorkingDirectory().getChildFile(argv[i + 1])))
                return 1;
    return 0;
}
