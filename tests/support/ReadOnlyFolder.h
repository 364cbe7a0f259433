#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace zendra_test
{
// A folder the engine may not write into. Permission bits do not hold back a process running as
// root, so while this lives the process acts as an unprivileged user (the sandbox made
// traversable for it) and takes root back afterwards.
class Read_Only_Folder
{
public:
    explicit Read_Only_Folder(const juce::File& folder) : folder_(folder)
    {
        chmod(folder_.getFullPathName().toRawUTF8(), 0555);
        if (geteuid() != 0) return;
        for (juce::File f = folder_.getParentDirectory(); f.getFullPathName().length() > 1; f = f.getParentDirectory())
        {
            struct stat st
            {
            };
            if (stat(f.getFullPathName().toRawUTF8(), &st) != 0 || (st.st_mode & S_IXOTH) != 0) continue;
            opened_.push_back({f, st.st_mode & 07777});
            chmod(f.getFullPathName().toRawUTF8(), (st.st_mode & 07777) | 0055);
        }
        dropped_ = seteuid(65534) == 0;
    }
    ~Read_Only_Folder()
    {
        if (dropped_) (void)seteuid(0);
        for (const auto& [f, mode] : opened_)
            chmod(f.getFullPathName().toRawUTF8(), mode);
        chmod(folder_.getFullPathName().toRawUTF8(), 0755);
    }
    Read_Only_Folder(const Read_Only_Folder&) = delete;
    Read_Only_Folder& operator=(const Read_Only_Folder&) = delete;

    // False when the process is root and could not give it up: the folder is not read-only then.
    bool holds() const { return geteuid() != 0; }

private:
    juce::File folder_;
    std::vector<std::pair<juce::File, mode_t>> opened_;
    bool dropped_ = false;
};
} // namespace zendra_test
