#pragma once

#include <QList>
#include <QString>

namespace db { class Connection; }

// One field a list's query dialog offers for its conditions (tblFindInfoEntry2).
struct FindField {
    QString field;
    QString title;
    int numType = 2;          // 1 number, 2 text, 3 date
    int classId = 0;          // class a condition value is picked from; 0 none
    bool byName = false;      // the picked item's name, not its code, becomes the value
    bool operator==(const FindField&) const = default;
};

namespace findfields {

// Throws db::DbError.
QList<FindField> read(db::Connection& connection, int typeId);

// Replaces the type's rows written by this setup with `fields`, numbered 1 to n in order, in
// one transaction; a failure (db::DbError) leaves the stored rows as they were.
void save(db::Connection& connection, int typeId, const QList<FindField>& fields);

} // namespace findfields
