#pragma once

#include "billframe/store/BillNumbering.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The numbers the counter of a kind may give next on a date, and which of them stored bills
// carry, read by a save of a new bill before its turn. While it holds the set beside others,
// only those others store bills, and each takes a number the counter gives and moves the
// counter past it: once no freed number waits, the turn needs the counter alone to draw.
class NumberWindow {
public:
    // The numbers of up to `count` running numbers after `row`'s counter, all of one length;
    // none where the pattern has no 序号.
    NumberWindow(const billnumbering::NumberingRow& row, const QDate& date, int count);
    bool isEmpty() const { return m_numbers.isEmpty(); }
    // The query for the stored bills of `kind` that may carry them, and taking its rows.
    db::Connection::Statement query(int kind) const;
    void take(const db::Recordset& found);
    // The number drawNumber gives from `row` without freed numbers, where it lies in the window.
    std::optional<billnumbering::Drawn> drawn(const billnumbering::NumberingRow& row) const;

    // For a save sent to the server in one exchange, which moves the counter of `kind` on by one
    // at its turn: the number and the running number the counter `counter` (an SQL expression)
    // then stands for, as SQL expressions, appending what they bind.
    QString numberAt(const QString& counter, QVariantList& values) const;
    QString serialAt(const QString& counter, QVariantList& values) const;
    // Before the turn: notes in the transaction which numbers of the window stored bills of `kind`
    // carry. Those others store meanwhile are below the counter the turn finds.
    db::Connection::Statement takenNoting(int kind) const;
    // At the turn: a statement that fails, undoing the exchange, where that number lies outside
    // the window or was noted as carried: the save is then made the long way. It reads the
    // counter alone, so the turn is not held while the bills are looked through.
    db::Connection::Statement refusalOfTaken(int kind) const;

private:
    int m_width = 0;
    qint64 m_first = 0;             // the running number of the first number
    QStringList m_numbers;
    QList<bool> m_used;
};
