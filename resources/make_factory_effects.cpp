// Build-time generator of the factory effect presets and movies.
//
//   zendra_make_factory_effects <output folder> <stamp file>
//
// Writes <output folder>/Effect Presets/<name><extension> for every factory effect preset,
// <output folder>/Movies/<name>.zmv for every factory movie and, last, the stamp file that the
// build depends on.

#include "formats/movie_file.h"
#include "resources/factory_effects.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Builds every preset and movie in memory and writes each to its own file, going through the
// presets first and then the movies. Exit code 2 means a wrong argument count and 1 a failed step.
// The first failure ends the run before the stamp is opened, so files already written stay and an
// existing stamp keeps its old time.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <output folder> <stamp file>\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root(argv[1]);
    const fs::path effects = root / "Effect Presets";
    const fs::path movies = root / "Movies";
    std::error_code error;
    fs::create_directories(effects, error);
    // Skipped after a failure, because a successful second call would clear the first call's
    // error.
    if (!error) fs::create_directories(movies, error);
    if (error)
    {
        std::fprintf(stderr, "cannot create the folders under %s\n", root.string().c_str());
        return 1;
    }
    for (const Factory_Effect_Preset& factory : factory_effect_presets())
    {
        auto preset = std::make_unique<Effect_Preset_File>();
        // The base goes in before fill, which would otherwise have its settings overwritten.
        factory_effect_base(*preset);
        factory.fill(*preset);
        const fs::path path = effects / (std::string(factory.name) + factory.extension);
        if (!write_effect_preset_file(path.string().c_str(), *preset))
        {
            std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    for (const Factory_Movie& movie : factory_movies())
    {
        // One zero-filled block holds the frames back to back, so frame 2 starts at float 2 *
        // kMovieFrameSize.
        std::vector<float> frames(static_cast<size_t>(kFactoryMovieFrames) * kMovieFrameSize);
        for (int f = 0; f < kFactoryMovieFrames; ++f)
            movie.frame(f, frames.data() + static_cast<size_t>(f) * kMovieFrameSize);
        const fs::path path = movies / (std::string(movie.name) + ".zmv");
        if (!write_movie_file(path.string().c_str(), frames.data(), kFactoryMovieFrames))
        {
            std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    std::FILE* stamp = std::fopen(argv[2], "wb");
    if (stamp == nullptr) return 1;
    std::fprintf(stamp, "%zu %zu\n", factory_effect_presets().size(), factory_movies().size());
    // Buffered text may reach the disk only on closing, so a failed close also fails the run.
    return std::fclose(stamp) == 0 ? 0 : 1;
}
