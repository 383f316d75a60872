#pragma once

#include <QString>

// One column of the bill lines grid as the kind's tblBillInfoEntry rows make it. Rows that
// share a column number apply to it in turn: later settings win, field names are joined.
struct BillColumn {
    enum Type { Integer = 1, Decimal = 2, Text = 3, Money = 4, Date = 6, Percent = 7 };
    static constexpr int DefaultWidthTwips = 1200;   // of a column the layout designer adds

    int col = 0;
    QString caption;
    int widthTwips = 0;
    bool widthChosen = false;     // set in the layout designer: kept as set, not fitted to texts
    bool hidden = false;          // fisvisible 0; NULL shows the column
    QString fieldName;            // icstockbillentry column(s), "a,b" when two rows share it
    QString linkKind = QStringLiteral("0");
    int lookupClass = 0;          // not 0: cells keep the chosen entry's id
    bool isRed = false;           // stored negated on a red bill
    bool isInsert = false;        // stored in and read from the bill lines
    bool isSum = false;
    int type = 0;                 // the last fType
    int role = 0;                 // ColumnRoles::Role; 0 none
    bool locked = false;
    bool nonNegative = false;     // quantity, price, rate and amount roles
    QString formula;
    int decimals = 0;             // Decimal and Money columns
    bool multiLine = false;       // Text columns
};
