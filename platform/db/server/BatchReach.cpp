/*
 * Judges a zero-based statement number against the answers counted: with three answered and then a
 * refusal, 2 ran, 3 was refused and 4 did not run.
 */
#include "platform/db/server/BatchReach.h"

namespace db {

BatchReach::Reach BatchReach::of(std::size_t statement) const
{
    if (statement < m_answered)
        return Reach::Ran;
    if (m_stop != Stop::None && statement > m_answered)
        return Reach::NotRun;
    if (m_stop == Stop::Refused)
        return Reach::Refused;
    if (m_stop == Stop::Ended)
        return Reach::Unknown;
    if (statement >= m_handed)
        return Reach::NotRun;
    return Reach::Unknown;
}

} // namespace db
