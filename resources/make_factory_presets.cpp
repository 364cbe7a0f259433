// Build-time generator of the factory presets.
//
//   zendra_make_factory_presets <output folder> <stamp file>
//
// Writes <output folder>/Presets/<category>/<name>.zdr for every factory preset and, last, the
// stamp file that the build depends on.

#include "resources/factory_presets.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

// Ends at the first failure, leaving the presets already written in place and the stamp untouched.
// Returns 2 for a wrong argument count and 1 for a folder or file that fails.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <output folder> <stamp file>\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root(argv[1]);
    std::error_code error;
    for (const Factory_Preset& preset : factory_presets())
    {
        const fs::path folder = root / "Presets" / preset.category;
        // A folder that already exists sets no error, so presets can share a category.
        fs::create_directories(folder, error);
        if (error)
        {
            std::fprintf(stderr, "cannot create %s\n", folder.string().c_str());
            return 1;
        }
        auto image = std::make_unique<Preset_Image>();
        // The base goes in first because fill then writes over it; a new image per preset carries
        // nothing across.
        factory_base_image(*image);
        preset.fill(*image);
        const fs::path file_path = folder / (std::string(preset.name) + ".zdr");
        std::FILE* file = std::fopen(file_path.string().c_str(), "wb");
        const bool written = file != nullptr && write_preset_image(file, *image);
        // Closes even after a failed write, and catches buffered bytes that fail only when
        // flushed.
        const bool closed = file != nullptr && std::fclose(file) == 0;
        if (!written || !closed)
        {
            std::fprintf(stderr, "cannot write %s\n", file_path.string().c_str());
            return 1;
        }
    }
    std::FILE* stamp = std::fopen(argv[2], "wb");
    if (stamp == nullptr) return 1;
    std::fprintf(stamp, "%zu\n", factory_presets().size());
    return std::fclose(stamp) == 0 ? 0 : 1;
}
