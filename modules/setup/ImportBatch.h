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
    // The most rows the set's function takes in one call (api.import_batch_limit), which an
    // import's first batch takes: a small sheet goes in one exchange.
    static constexpr int MostRows = 500;
    static constexpr int FirstRows = MostRows;

    ImportBatch(db::Connection& connection, int classId, bool overwrite);

    // The rows the next batch takes after one of `rows` took `tookMs` to be sent and answered:
    // as many as take about a second at that pace, as each batch holds the set's writers' turn
    // throughout and a writer kept waiting 5 s ends it; at most twice as many as the last, at
    // least 20 and at most MostRows.
    static int nextRows(int rows, qint64 tookMs);

    // `sheetRow` numbers the row as the sheet does, 1 being the headings.
    void addCategory(int sheetRow, const QString& code, const QString& name, const QString& parent);
    void addItem(int sheetRow, const ImportedItem& item);
    int size() const { return m_size; }
    // Stores the rows held in one call; answers the refused ones (sheet row, reason), in row
    // order, read back by the batch's key where the answer was lost though the batch is in; a
    // batch found not in goes once more. Throws db::DbError where the set fails, or where
    // whether the batch is in is not known.
    QList<QPair<int, QString>> send();
    void clear();

private:
    // A row's JSON object up to its code, name and place, left open.
    static QByteArray rowOpening(int sheetRow, bool category, const QString& code, const QString& name, const QString& parent);
    // Adds the JSON object `row` to the array the batch sends.
    void append(const QByteArray& row);
    // One try at send().
    QList<QPair<int, QString>> sentOnce();
    // The refused rows the set kept for the batch that stored `key`; throws db::DbError where
    // it kept none.
    QVariant keptAnswer(const QString& key);

    db::Connection& m_db;
    int m_classId;
    bool m_overwrite;
    QByteArray m_rows;   // the array's text so far, without its closing bracket
    int m_size = 0;
};
