#pragma once

#include "engine/COMMAND_POST.h"
#include "engine/command_codes.h"
#include "gui/components/control_seams.h"

// The short form of the records the controls post: flag set, the named fields given, every other
// field 0 or null.
inline void post_control(POST_COMMAND& poster, int code, int index = 0, int i1 = 0, int i2 = 0, float f1 = 0.0f)
{
    poster.POST(true, code, index, 0.0, 0.0, 0.0, f1, 0.0f, 0.0f, i1, i2, 0, nullptr, nullptr, nullptr);
}

// One tick of a drop target's poll posting for `control`: `enter_code` on every tick while the
// pointer is inside `target`, `leave_code` once after it left.
inline void post_drop_poll(POST_COMMAND& poster, const juce::Component& target, bool& drop_hover, int enter_code,
                           int leave_code, int control)
{
    switch (control_seams::poll_drop_target(target, drop_hover))
    {
    case control_seams::Drop_Poll::Inside:
        post_control(poster, enter_code, control, control);
        break;
    case control_seams::Drop_Poll::Left:
        post_control(poster, leave_code, control, control);
        break;
    case control_seams::Drop_Poll::Nothing:
        break;
    }
}
