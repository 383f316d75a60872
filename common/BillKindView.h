#pragma once

#include <QList>
#include <QString>

namespace db { class Connection; }

namespace billview {

// The view a bill kind is read through (vGIn for kind 1, ...); empty for an unknown kind.
QString viewNameOfKind(int kind);

// A stored line column or a head field of a bill layout, as its view and captions use it.
struct LayoutField {
    QString fieldName;
    QString caption;
    int dataType = 0;     // line columns: 1 integer, 2 decimal, 3 text, 4 money, 6 date, 7 percent
    int linkKind = 0;     // 0 none, 1 accounting item, 2 basic data
    int classId = 0;      // linked class; 0 when not linked
    QString lookupTable;  // where a linked field's code and name live
    bool linked() const { return classId != 0; }
};

struct KindLayout {
    int kind = 0;
    QList<LayoutField> lineColumns;  // stored columns, in view order
    QList<LayoutField> headFields;   // in field-number order
};

// One row of tblViewDesc.
struct CaptionRow {
    QString fieldName;
    QString caption;
    int fieldType = 0;
    bool operator==(const CaptionRow&) const = default;
};

// Reads the layout rows of `kind`. Every name that will go into SQL text is checked against
// the schema first: field names must be columns of the bill tables, a linked class must exist
// and own a table with code and name. Throws db::DbError otherwise.
KindLayout readKindLayout(db::Connection& connection, int kind);

// The CREATE VIEW statement of the kind's view. Throws db::DbError for a layout the view cannot
// express: an unknown data type, link kind and class that disagree, too many linked fields.
QString createViewSql(const KindLayout& layout);

// The kind's rows of tblViewDesc, in the order they are written.
QList<CaptionRow> captionRows(const KindLayout& layout);

// Drops and re-creates the bill-kind view of `kind` from the layout rows of that kind and
// rewrites its field captions in tblViewDesc. Runs inside the caller's transaction; on any
// failure nothing of it stays.
void recreateBillKindView(db::Connection& connection, int kind);
// The same for every bill kind (0 to 9).
void recreateBillKindViews(db::Connection& connection);

} // namespace billview
