#pragma once

#include "basedata/FieldRules.h"
#include "platform/db/Connection.h"

#include <QByteArray>
#include <QList>
#include <QPair>

// An item row of an exchange sheet as read, ready to be stored.
struct ImportedItem {
    // A link to an item of the class being imported, found by name when the row is stored: rows
    // before it may add that item.
    struct OwnLink {
        QString column;
        QString caption;
        QString name;
    };

    QString code;
    QString name;
    QString parent;   // the category's name; empty for the top
    QList<basedata::FieldRules::ColumnValue> values;   // the class table's columns after code and name
    QList<OwnLink> ownLinks;
    double qty = 0;
    double amount = 0;
    QString barcode;
};

// The rows of an import on a server set, sent a batch at a time to the set's function, which
// stores each row whole or not at all.
class ImportBatch {
public:
    ImportBatch(db::Connection& connection, int classId, bool overwrite);

    // `sheetRow` numbers the row as the sheet does, 1 being the headings.
    void addCategory(int sheetRow, const QString& code, const QString& name, const QString& parent);
    void addItem(int sheetRow, const ImportedItem& item);
    int size() const { return m_size; }
    // Stores the rows held in one call; answers the refused ones (sheet row, reason), in row
    // order. Throws db::DbError where the set fails.
    QList<QPair<int, QString>> send();
    void clear();

private:
    // A row's JSON object up to its code, name and place, left open.
    static QByteArray rowOpening(int sheetRow, bool category, const QString& code, const QString& name, const QString& parent);
    // Adds the JSON object `row` to the array the batch sends.
    void append(const QByteArray& row);

    db::Connection& m_db;
    int m_classId;
    bool m_overwrite;
    QByteArray m_rows;   // the array's text so far, without its closing bracket
    int m_size = 0;
};
