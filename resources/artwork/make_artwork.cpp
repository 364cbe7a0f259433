// Draws every image of the editor and writes them as PNG files named for the resources they
// become: make_artwork <output folder> <regular font> <bold font> [--preview <file>]
// The preview pastes knob frames, lit lights and switches onto the skin, for looking at.

#include "artwork.h"
#include "preview.h"

#include <cstdio>

namespace
{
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

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: %s <output folder> <regular font> <bold font> [--preview <file>]\n", argv[0]);
        return 2;
    }
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    art::load_fonts(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]),
                    juce::File::getCurrentWorkingDirectory().getChildFile(argv[3]));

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
    auto skin = base.createCopy();
    art::draw_unlit_controls(skin);

    struct Output
    {
        const char* name;
        juce::Image image;
    };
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
    if (!folder.createDirectory()) return 1;
    for (const auto& o : outputs)
        if (!write_png(o.image, folder.getChildFile(juce::String("resource_RESOURCES_") + o.name + ".png"))) return 1;

    for (int i = 4; i + 1 < argc; ++i)
        if (juce::String(argv[i]) == "--preview")
            if (!write_png(
                    art::preview({skin, k45, k32, wheel, lights, switches, tube, meters, atlas,
                                  art::tools_and_page_icons(), art::frame_page_background(), art::lfo_fill_strips()}),
                    juce::File::getCurrentWorkingDirectory().getChildFile(argv[i + 1])))
                return 1;
    return 0;
}
