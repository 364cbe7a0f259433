#include "gui/ProgressBarThread.h"

#include "engine/COMMAND_POST.h"
#include "engine/command_codes.h"

void ProgressBarThread::take_job(void* job)
{
    free_post_object(cmd::StartWorker, job);
}
