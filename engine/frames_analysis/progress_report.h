#pragma once

// How a long frame job (sound to frames, phase stabilising, archive install) reports to whoever
// runs it: a status line, a progress value 0..1, and whether it should give up early (the window
// that runs it is closing). The editor's worker shows them in its progress window; tests record them.
class Progress_Report
{
public:
    virtual ~Progress_Report() = default;
    virtual void report_status(const char* text) = 0;
    virtual void report_progress(double value) = 0;
    virtual bool should_stop() const { return false; }
};
