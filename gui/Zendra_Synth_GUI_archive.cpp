#include "gui/Zendra_Synth_GUI.h"

#include "gui/ProgressBarThread.h"

void Zendra_Synth_GUI::extract_ZendraSynth_data(juce::String& zipPath)
{
    if (import_thread != nullptr || thread_mode != -1) return;
    auto* worker = new ProgressBarThread();
    import_thread = worker;
    worker->mode = ProgressBarThread::kInstallArchive;
    worker->archive_path = zipPath;
    worker->start(show_worker_window);
    thread_mode = ProgressBarThread::kInstallArchive;
}
