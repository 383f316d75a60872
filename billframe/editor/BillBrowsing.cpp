/*
 * Works on 0-based positions in the journal's id list and keeps no state of its own: a bill's
 * place is found, moved by a step, and tested against both ends.
 */
#include "billframe/editor/BillBrowsing.h"

namespace billbrowsing {

int indexOf(const QStringList& ids, qint64 billId, int current)
{
    for (int i = 0; i < ids.size(); ++i)
        if (ids.at(i).trimmed().toLongLong() == billId)
            return i;
    return current;
}

int stepTo(Step step, int index, int count)
{
    switch (step) {
    case Step::First: return 0;
    case Step::Previous: return index - 1;
    case Step::Next: return index + 1;
    case Step::Last: return count - 1;
    }
    return index;
}

Buttons enabledAt(int index, int count)
{
    // With an empty list (index 0, count 0) both ends are reached, so all four buttons are off.
    const bool atStart = index <= 0;
    const bool atEnd = index >= count - 1;
    return Buttons{!atStart, !atStart, !atEnd, !atEnd};
}

} // namespace billbrowsing
