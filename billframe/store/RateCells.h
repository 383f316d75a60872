#pragma once

#include <cmath>

// A rate column (role 8) is stored as a fraction and shown times 100: 17 on screen is 0.17
// in the bill line.
namespace ratecells {

inline double stored(double shown)
{
    return shown / 100.0;
}

// Rounded so that a stored 0.17 shows 17, not 17.000000000000004.
inline double shown(double stored)
{
    constexpr double places = 1e9;
    return std::round(stored * 100.0 * places) / places;
}

} // namespace ratecells
