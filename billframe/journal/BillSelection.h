#pragma once

#include <QList>
#include <QString>

// The lines chosen in a journal, as (bill id, line id) pairs in list order.
class BillSelection {
public:
    enum class Use { None, Append, PushDown };
    struct Line {
        qint64 billId = 0;
        qint64 entryId = 0;
        bool operator==(const Line&) const = default;
    };

    BillSelection() = default;
    BillSelection(Use use, QList<Line> lines) : m_use(use), m_lines(std::move(lines)) {}

    Use use() const { return m_use; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    const QList<Line>& lines() const { return m_lines; }
    // Each chosen bill once, in the order of its first line.
    QList<qint64> bills() const;

    // What the module class hands its caller: 追加 gives the distinct bill ids; 下推 gives
    // the bill id of every line and, in the same order, the line ids. Ids are joined by ",".
    QString returnString() const;
    QString returnString1() const;

private:
    Use m_use = Use::None;
    QList<Line> m_lines;
};
