#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace db { class Connection; }

// What a set's books show after costing: every bill line as the runs left it, and the totals of
// the stock reports over a date range (in-out summary, movement detail, the ledgers of every
// goods item summed, current stock), read through the reports' own queries.
struct BooksFigures {
    struct Line {
        QString billNo;
        int kind = 0;
        double qty = 0;
        double price = 0;
        double amount = 0;
    };

    QMap<QPair<qint64, int>, Line> lines;   // by bill id and line number
    QMap<QString, double> totals;           // by report and column

    // Throws db::DbError.
    static BooksFigures read(db::Connection& connection, QDate from, QDate to);

    int outboundLines() const;
    // Where `other` differs from these figures by more than `tolerance`, one text for each
    // line or total; empty when they agree.
    QStringList differences(const BooksFigures& other, double tolerance) const;
};
