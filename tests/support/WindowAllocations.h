#pragma once

// X11 keeps per-window and input-method allocations that JUCE's X11 layer never releases; that
// layer loads libX11 itself and unloads it at shut-down, so LeakSanitizer can neither attribute
// nor suppress them by library. What this thread allocates while one of these lives (a window
// exists) is left out of leak checking; the editor's own objects are leak-checked by the
// in-process editor suites that open no window.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zendra_test
{
struct WindowAllocationsUnchecked
{
#if defined(__SANITIZE_ADDRESS__)
    WindowAllocationsUnchecked() { __lsan_disable(); }
    ~WindowAllocationsUnchecked() { __lsan_enable(); }
#else
    WindowAllocationsUnchecked() = default;
#endif
    WindowAllocationsUnchecked(const WindowAllocationsUnchecked&) = delete;
    WindowAllocationsUnchecked& operator=(const WindowAllocationsUnchecked&) = delete;
};
} // namespace zendra_test
