#pragma once

#include "basedata/FieldRules.h"
#include "basedata/ItemClass.h"
#include "modules/setup/ExchangeFields.h"
#include "modules/setup/ImportBatch.h"
#include "platform/sheet/SheetTable.h"

#include <QHash>
#include <functional>
#include <optional>

// Imports the rows of an exchange sheet into one accounting-item class: a row whose flag
// column reads "是" is a category, any other an item. A blank row is left out; every other row
// is imported or refused with its reason. Each row is stored whole or not at all;
// a refused row is listed with its reason and the import goes on. Categories match
// categories of the same name under the same parent, items match items of the same code: a
// row never replaces a row of the other kind. For goods each item's initial row is replaced
// and the current stock is rebuilt once at the end.
class BasicDataImport {
public:
    enum class Mode { Append, Overwrite };

    struct RowError {
        int row = 0;           // sheet row number, 1 being the headings
        QString reason;
        bool operator==(const RowError&) const = default;
    };
    struct Result {
        int rows = 0;          // data rows of the sheet, blank ones left out: correct + failed
        int correct = 0;
        int failed = 0;
        QList<RowError> errors;
        QList<RowError> notes;   // imported rows taken otherwise than they may have been typed
    };
    // Called after each imported or refused row; on a server set, after each batch of rows sent
    // to the set's function.
    using Progress = std::function<void(const Result&)>;

    // A good's quantities and prices keep the decimals the set's options give them.
    BasicDataImport(db::Connection& connection, basedata::ItemClass itemClass, QList<ExchangeField> fields, Mode mode);

    // `feeding` gives for each field row the sheet column (from 0) that feeds it, -1 for none.
    // Rows stored before a failure of the account set itself stay stored; that failure is
    // thrown as db::DbError.
    Result run(const sheet::SheetTable& table, const QList<int>& feeding, const Progress& progress = {});

    // Rows committed by the last run; after a thrown failure, those that stay stored.
    int savedRows() const { return m_saved; }
    // After a thrown failure, the rows of the batch whose answer was lost where it could not be
    // learned whether it is in (on a server set); 0 otherwise.
    int unsettledRows() const { return m_unsettled; }

    // The positional mapping of the wizard: the k-th listed sheet column feeds the k-th field
    // row; surplus columns feed nothing.
    static QList<int> positional(const QList<int>& listedColumns, int fieldCount);

private:
    struct ParentRow {
        qint64 id = 0;
        QString path = QStringLiteral(".");
        int depth = 0;
    };

    enum class RowKind { Skipped, Category, Item };

    // What sheet row `row` is; refused where a cell it reads is a formula without its result, a
    // name or an item's code is missing, or a cell's kind lost what was typed. `note` gets what
    // the row is taken as where that may differ from what was typed.
    RowKind kindOf(const sheet::SheetTable& table, int row, const QList<int>& feeding, QString& note) const;
    // What is said of the cell `text` of a column headed `heading` that feeds no field.
    QString unfedNote(const QString& heading, const QString& text) const;
    // Calls `take` with each row the import takes and its kind, `refuse` with each row it refuses
    // (`take` too may refuse it), and `rowDone` after each row, where a failure ends the import;
    // rows that hold nothing to import are skipped.
    void forEachRow(const sheet::SheetTable& table, const QList<int>& feeding, const std::function<void(int, RowKind)>& take,
                    const std::function<void(const RowError&)>& refuse, const std::function<void()>& rowDone);
    // The import row by row with the program's SQL in a file, committed every RowsPerCommit
    // rows; or on a server in batches, each through the set's function, each as large as holds
    // the writers' turn about a second (ImportBatch::nextRows).
    void runWithProgramSql(const sheet::SheetTable& table, const QList<int>& feeding, const Progress& progress, Result& result);
    void runInBatches(const sheet::SheetTable& table, const QList<int>& feeding, const Progress& progress, Result& result);
    // The item row `row` as read; links to the class itself are left to be found by name where
    // `ownLinksByName`.
    ImportedItem readItem(const sheet::SheetTable& table, int row, const QList<int>& feeding, bool ownLinksByName);
    void storeItem(const ImportedItem& item);
    // The batch sent, and the rows it refused; notes its rows as unsettled where whether it is
    // in could not be learned.
    QList<QPair<int, QString>> sent(ImportBatch& batch);
    bool isOwnLink(const ExchangeField& field) const;
    void importCategory(const sheet::SheetTable& table, int row, const QList<int>& feeding);
    ParentRow parentNamed(const QString& name);
    // The columns a cell writes, by the same rules as the item window; links by name. Numbers
    // are rounded to the decimals their column keeps.
    QList<basedata::FieldRules::ColumnValue> valuesOf(const ExchangeField& field, const QString& text);
    QList<basedata::FieldRules::ColumnValue> readValues(const ExchangeField& field, const QString& text);
    int placesOf(const QString& column) const;
    std::optional<qint64> linkedId(const ExchangeField& field, const QString& name);
    void writeTreeRow(qint64 id, const QString& code, const QString& name, const ParentRow& parent, bool detail);

    db::Connection& m_db;
    basedata::ItemClass m_class;
    QList<ExchangeField> m_fields;
    Mode m_mode;
    int m_qtyPlaces = 0;
    int m_pricePlaces = 0;
    bool m_hasTable = false;
    basedata::FieldRules m_rules;
    int m_saved = 0;
    int m_unsettled = 0;
    QHash<int, QString> m_notes;   // by sheet row number
    QList<int> m_unfed;            // the sheet's headed columns that feed no field
    // Look-ups by name within one run; categories added meanwhile clear the parents.
    QHash<QString, ParentRow> m_parents;
    QHash<QString, std::optional<qint64>> m_links;
    QHash<QString, QList<basedata::FieldRules::ColumnValue>> m_units;   // a unit's columns by its name
};
