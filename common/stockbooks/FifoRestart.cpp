/*
 * Keeps one date span per item in tblFifoRestart and works out how runs change it. The days are
 * stored as ISO text, so comparing them as text in SQL orders them by date. widened and narrowed
 * are pure arithmetic on spans and touch no table; a caller stores their result through write or
 * writeAll.
 */
#include "common/stockbooks/FifoRestart.h"

#include "platform/db/Connection.h"
#include "platform/db/RowView.h"

#include <QList>
#include <QMap>
#include <QVariantList>

#include <algorithm>
#include <utility>

namespace FifoRestart {

namespace {

QString isoDay(QDate day)
{
    return day.toString(Qt::ISODate);
}

// Text that is no ISO date gives an invalid day; as a span's first day, that makes the whole span
// invalid.
QDate dayOf(const QString& text)
{
    return QDate::fromString(text, Qt::ISODate);
}

} // namespace

QHash<qint64, Span> read(db::Connection& connection)
{
    QHash<qint64, Span> spans;
    connection.forEachRow(QStringLiteral("SELECT fitemid, fbegindate, fenddate FROM tblFifoRestart"), {}, [&](const db::RowView& row) {
        spans.insert(row.integer(0), Span{dayOf(row.text(1)), dayOf(row.text(2))});
    });
    return spans;
}

void write(db::Connection& connection, qint64 itemId, Span span)
{
    if (!span.isValid()) {
        connection.execute(QStringLiteral("DELETE FROM tblFifoRestart WHERE fitemid = ?"), {itemId});
        return;
    }
    connection.execute(QStringLiteral("INSERT INTO tblFifoRestart (fitemid, fbegindate, fenddate) VALUES (?, ?, ?) "
                                      "ON CONFLICT (fitemid) DO UPDATE SET fbegindate = excluded.fbegindate, fenddate = excluded.fenddate"),
                       {itemId, isoDay(span.from), isoDay(span.to)});
}

void writeAll(db::Connection& connection, const QHash<qint64, Span>& spans)
{
    // Items are grouped by equal span, so each distinct span costs one statement however many
    // items share it.
    QMap<std::pair<QDate, QDate>, QList<QVariantList>> items;
    for (auto it = spans.constBegin(); it != spans.constEnd(); ++it)
        items[{it.value().from, it.value().to}] << QVariantList{it.key()};
    const QList<db::Connection::RowColumn> columns{{QStringLiteral("item"), QStringLiteral("INTEGER")}};
    for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
        const auto [from, to] = it.key();
        if (!from.isValid()) {
            connection.executeOverRows(QStringLiteral("DELETE FROM tblFifoRestart WHERE fitemid IN (SELECT v.item FROM %1 AS v)"),
                                       columns, it.value());
            continue;
        }
        // The days are the program's own ISO texts.
        connection.executeOverRows(QStringLiteral("INSERT INTO tblFifoRestart (fitemid, fbegindate, fenddate) SELECT v.item, '%2', '%3' "
                                                  "FROM %1 AS v WHERE true ON CONFLICT (fitemid) DO UPDATE SET "
                                                  "fbegindate = excluded.fbegindate, fenddate = excluded.fenddate")
                                       .arg(QStringLiteral("%1"), isoDay(from), isoDay(to)),
                                   columns, it.value());
    }
}

void forgetBefore(db::Connection& connection, QDate start)
{
    // With `start` 1 April, a span of 10 to 31 March goes, and one of 10 March to 5 April is cut
    // below to 1 to 5 April.
    connection.execute(QStringLiteral("DELETE FROM tblFifoRestart WHERE fenddate < ?"), {isoDay(start)});
    connection.execute(QStringLiteral("UPDATE tblFifoRestart SET fbegindate = ?1 WHERE fbegindate < ?1"), {isoDay(start)});
}

Span widened(Span span, Span refused)
{
    if (!span.isValid())
        return refused;
    // One span is kept per item, so days between two separate spans are taken in too.
    return {std::min(span.from, refused.from), std::max(span.to, refused.to)};
}

Span narrowed(Span span, QDate from, QDate to)
{
    // A run starting after the span's first day leaves earlier lines unpriced, so the span stays
    // whole.
    if (!span.isValid() || from > span.from || to < span.from)
        return span;
    if (to >= span.to)
        return {};
    // A span of 5 to 20 March, priced from 1 to 10 March, becomes 11 to 20 March.
    return {to.addDays(1), span.to};
}

} // namespace FifoRestart
