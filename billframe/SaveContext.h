#pragma once

#include <QString>

// Who saves a bill of which kind in which period, with the account set's numbering options.
struct SaveContext {
    int kind = 0;
    qint64 userId = 0;
    int year = 0;
    int period = 0;
    bool typedNumbers = false;   // the number box may be edited; its text is the bill number
    bool reuseFreed = false;     // a new bill first takes the smallest freed running number
    int stockSign = 1;
    QString serial;              // with typed numbers: the running number last proposed
};
