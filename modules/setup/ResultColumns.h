#pragma once

#include <QList>
#include <QString>

namespace db { class Connection; }

// One column of a list's result grid as the list setup stores it (tblFindInfoEntry).
struct ResultColumn {
    QString field;
    QString title;
    int align = 1;            // 1 left, 4 centred, 7 right; anything else reads as no choice
    QString format;           // empty for none
    bool shown = true;
    bool summed = false;
    bool merged = false;      // shown on a bill's first line only
    int width = 0;            // basic-data lists only; 0 not set
    bool operator==(const ResultColumn&) const = default;
};

namespace resultcolumns {

// The display formats offered; the first stands for none.
const QStringList& formats();

// Throws db::DbError.
QList<ResultColumn> read(db::Connection& connection, int typeId);

// Replaces the type's rows written by this setup with `columns`, numbered 1 to n in order,
// in one transaction; a failure (db::DbError) leaves the stored rows as they were. Widths are
// written for basic-data lists only.
void save(db::Connection& connection, int typeId, const QList<ResultColumn>& columns, bool withWidth);

} // namespace resultcolumns
