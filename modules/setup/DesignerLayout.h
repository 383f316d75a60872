#pragma once

#include <QList>
#include <QString>

namespace db { class Connection; }

// One head field of the designer, its values kept as the layout row holds them (text, a null
// as empty) so that what the designer does not edit is written back unchanged.
struct DesignerField {
    QString caption;
    QString fieldName;
    QString canNull;       // "1" or "0"
    QString linkKind;      // 0 none, 1 accounting item, 2 basic data
    QString classId;
    QString tabIndex;
    int index = 0;         // findex, 1..n
    QString systemType;
    QString isInsert;
    QString isVisible;
    int left = 0;          // twips from the canvas origin
    int top = 0;
    int width = 0;
};

// One grid column of the designer; its place in the list is its position.
struct DesignerColumn {
    QString caption;
    QString fieldName;
    QString linkKind;
    QString classId;
    QString dataType;      // 1 integer, 2 float, 3 text, 4 money, 6 date, 7 percentage
    QString decimals;
    QString multiLine;
    QString formula;
    QString isSum;
    QString isRed;
    QString canNull;
    QString loadedCol;
    QString isLock;
    QString systemType;
    QString role;          // ColumnRole
    QString isInsert;
    QString isVisible;
    int newNumber = 0;     // not 0: added since loading, with this number in its name
    QString letter;        // the formula letter it had when loaded; empty for added columns
};

// Columns move in the grid but each position keeps its width.
struct DesignerLayout {
    QList<DesignerField> fields;
    QList<DesignerColumn> columns;
    QList<int> widths;                 // per position, in twips
    int lastLoadedHeaderNumber = 1;
    int nextHeaderNumber = 2;
    int nextColumnNumber = 2;

    // Appends a user head field named after the designer letter; returns it.
    DesignerField& addField(const QString& letter);
    // Appends a user text column at the right end with `width`; returns it.
    DesignerColumn& addColumn(const QString& letter, int width);
    // Exchanges the columns at positions a and b (0-based); widths stay with their positions.
    void swapColumns(int a, int b);
};

// The layout rows of `kind`, as the designer edits them. Throws db::DbError.
DesignerLayout loadDesignerLayout(db::Connection& connection, int kind);
