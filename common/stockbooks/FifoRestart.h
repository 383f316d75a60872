#pragma once

#include <QDate>
#include <QHash>

namespace db { class Connection; }

// Where an item's next first-in-first-out run has to start. A run that refuses an item leaves
// its lines as they were over the range it was asked for, and no later run may build on them:
// until runs starting there have priced that span (first in first out, or by the average where
// it prices the item), a run that starts after it refuses the item, and no close of a month in
// it is made.
namespace FifoRestart {

// The dates whose lines a refused run left unpriced, both ends inclusive; invalid when none.
struct Span {
    QDate from;
    QDate to;
    bool isValid() const { return from.isValid(); }
    friend bool operator==(const Span&, const Span&) = default;
};

QHash<qint64, Span> read(db::Connection& connection);
// An invalid span removes the item's row.
void write(db::Connection& connection, qint64 itemId, Span span);
// The same for many items, in a statement for each span among them.
void writeAll(db::Connection& connection, const QHash<qint64, Span>& spans);

// Once the bills before `start` are gone, so is what was left unpriced of them.
void forgetBefore(db::Connection& connection, QDate start);

// The span after a run over `refused` left the item as it was.
Span widened(Span span, Span refused);
// The span after a run priced the item from `from` to `to`.
Span narrowed(Span span, QDate from, QDate to);

} // namespace FifoRestart
