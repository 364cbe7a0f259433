#pragma once

#include <cmath>
#include <cstdint>

// Float to int32 truncated toward zero, saturated at the int32 range; false (result untouched)
// for a NaN.
inline bool saturating_int32(float value, int32_t& result)
{
    if (std::isnan(value)) return false;
    if (value >= 2147483647.0f)
        result = INT32_MAX;
    else if (value <= -2147483648.0f)
        result = INT32_MIN;
    else
        result = static_cast<int32_t>(value);
    return true;
}
