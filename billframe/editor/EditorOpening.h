#pragma once

#include <QStringList>

// What one opening of the bill editor is asked to do. The module state holds only what the
// module shares; this goes to the editor when it is made, and the editor keeps its own copy.
struct EditorOpening {
    enum Mode { New = 0, Modify = 1, Split = 2, View = 3 };

    int mode = New;
    qint64 billId = 0;          // the bill to load; 0 for a new bill
    QStringList billIds{};      // the journal's bills, in list order, for browsing
    bool fromJournal = false;   // the journal lists its bills again when the editor closes
};
