#pragma once

#include <QDate>
#include <QList>
#include <QString>

// What the operator set in the bill query dialog, as the journal re-runs it: the simple
// conditions or the condition grid, and the codes of the four state lists.
struct QueryConditions {
    // A simple condition box: its view column (from code) and the text it must contain.
    struct TextBox {
        QString column;
        QString text;
    };
    // A condition-grid row as its cells hold it; the column comes from the query-field setup.
    struct Row {
        QString conjunction;   // 与 or 或; ignored on the first row that takes part
        QString title;
        QString column;
        QString kind;          // "1" number, "2" text, "3" date
        QString op;            // operator in words
        QString value;
    };

    enum Period { Today = 1, ThisMonth = 2, ThisYear = 3 };
    enum State { Set = 1, NotSet = 2 };            // check and cancel lists
    enum Direction { Blue = 0, Red = 1 };
    static constexpr int All = 10;                 // every list's 全部

    bool advanced = false;
    QDate from;
    QDate to;
    QList<TextBox> boxes;
    QList<Row> rows;
    int period = All;
    int checkState = All;
    int cancelState = NotSet;
    int direction = All;
};
