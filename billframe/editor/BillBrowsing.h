#pragma once

#include <QStringList>

// Stepping through the bills the journal listed, in its row order.
namespace billbrowsing {

enum class Step { First, Previous, Next, Last };

// Position of `billId` in `ids`; `current` when the bill is not listed (any more).
int indexOf(const QStringList& ids, qint64 billId, int current);
// The position a step leads to; the caller offers only steps that stay inside the list.
int stepTo(Step step, int index, int count);

// Which of the four buttons may be used at `index`.
struct Buttons {
    bool first = false, previous = false, next = false, last = false;
};
Buttons enabledAt(int index, int count);

} // namespace billbrowsing
