/*
 * Takes a worker from the services, gives it its mode and path before starting it, and marks it in
 * import_thread and thread_mode, which block another start while set.
 */
#include "gui/Zendra_Synth_GUI.h"

#include "gui/ProgressBarThread.h"

void Zendra_Synth_GUI::extract_ZendraSynth_data(juce::String& zipPath)
{
    if (import_thread != nullptr || thread_mode != -1) return;
    std::unique_ptr<ProgressBarThread> made = services.make_worker ? services.make_worker() : nullptr;
    if (made == nullptr) return;
    ProgressBarThread* worker = made.release();
    import_thread = worker;
    worker->mode = ProgressBarThread::kInstallArchive;
    worker->archive_path = zipPath;
    worker->start(show_worker_window);
    thread_mode = ProgressBarThread::kInstallArchive;
}
