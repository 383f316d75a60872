#pragma once

#include <QString>

// One column of a bill journal: a view column with its heading and look, from the kind's
// list setup (tblFindInfoEntry), or one of the three hidden key columns.
struct JournalColumn {
    QString field;
    QString title;
    int align = 1;        // 1 left, 4 centred, 7 right
    QString format;       // display format; empty for none
    bool billLevel = false;   // shown on a bill's first row only
    bool summed = false;      // totalled in the 合计 row
};
