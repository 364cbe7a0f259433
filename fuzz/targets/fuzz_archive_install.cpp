// A data archive (a zip) dropped on the window, installed into a scratch base folder as the
// import worker installs it, and the same archive extracted as a first start extracts the data
// folder. Either way nothing may be written outside the base folder and no link may be made.
//
// The base lies four folders below the scratch root, so that an entry climbing out with "../"
// lands where the check below sees it; entries naming an absolute path are checked at that path.
#include "engine/data_folder/archive_install.h"
#include "engine/data_location.h"
#include "engine/frames_analysis/progress_report.h"
#include "fuzz/support/fuzz_target.h"
#include "fuzz/support/fuzz_sandbox.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{
namespace fs = std::filesystem;

fs::path root;
fs::path base;
fs::path zip_path;

struct Counting_Report final : Progress_Report
{
    void report_status(const char*) override {}
    void report_progress(double value) override
    {
        if (!(value >= 0.0 && value < 1.0)) zendra_fuzz::finding("install progress outside 0..1");
    }
};

bool inside(const fs::path& p, const fs::path& folder)
{
    const fs::path relative = p.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

// Paths an entry could land on outside the base, and whether something was there before.
struct Outside_Target
{
    juce::File file;
    bool existed = false;
};

std::vector<Outside_Target> outside_targets(const juce::File& zip, const juce::File& baseFolder)
{
    std::vector<Outside_Target> targets;
    juce::ZipFile archive(zip);
    for (int i = 0; i < archive.getNumEntries() && i < 4096; ++i)
    {
        const juce::ZipFile::ZipEntry* entry = archive.getEntry(i);
        if (entry == nullptr) continue;
        const juce::String name = entry->filename.replaceCharacter('\\', '/');
        // Names the installers refuse before any path is made of them (not UTF-8, longer than any
        // system takes) cannot land anywhere.
        if (name.isEmpty() || !text_is_valid_utf8(name) || name.getNumBytesAsUTF8() > 4096) continue;
        for (const juce::File& f :
             {baseFolder.getChildFile(name), juce::File::isAbsolutePath(name) ? juce::File(name) : juce::File()})
            if (f != juce::File() && !f.isAChildOf(baseFolder) && !inside(f.getFullPathName().toStdString(), root))
                targets.push_back({f, f.exists()});
    }
    return targets;
}

void check_scratch(const char* step)
{
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::none, error), end; !error && it != end;
         it.increment(error))
    {
        const fs::path p = it->path();
        if (it->is_symlink(error))
            zendra_fuzz::finding((std::string(step) + ": a link was made: " + p.string()).c_str());
        if (p == zip_path || p == zip_path.parent_path() || inside(p, base) || inside(base, p)) continue;
        zendra_fuzz::finding((std::string(step) + ": written outside the base folder: " + p.string()).c_str());
    }
}

void check_outside(const std::vector<Outside_Target>& targets, const char* step)
{
    for (const Outside_Target& t : targets)
        if (!t.existed && t.file.exists())
            zendra_fuzz::finding(
                (std::string(step) + ": written outside the scratch folder: " + t.file.getFullPathName().toStdString())
                    .c_str());
}

void fresh_base()
{
    std::error_code ignored;
    fs::remove_all(base, ignored);
    fs::create_directories(base);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    root = zendra_fuzz::scratch_folder("archive");
    base = root / "one" / "two" / "three" / "base";
    fs::create_directories(root / "drop");
    zip_path = root / "drop" / "Dropped.zip";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!zendra_fuzz::write_file(zip_path.string(), data, size)) return 0;
    const juce::File zip(juce::String(zip_path.string()));
    const juce::File base_folder(juce::String(base.string()));

    fresh_base();
    std::vector<Outside_Target> targets = outside_targets(zip, base_folder);
    Counting_Report report;
    const int installed = install_archive_keeping_files(zip, base_folder, &report);
    if (installed < 0) zendra_fuzz::finding("the install refused an existing archive and base folder");
    check_scratch("install");
    check_outside(targets, "install");

    fresh_base();
    extract_data_archive(zip, base_folder);
    check_scratch("first-start extraction");
    check_outside(targets, "first-start extraction");
    return 0;
}
