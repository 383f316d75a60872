/*
 * Pairs the table's columns by position with the item class's import fields, runs the import in
 * append mode and throws when too few rows went in.
 */
#include "SheetImport.h"

#include "modules/setup/BasicDataImport.h"

#include <stdexcept>

void importWholeSheet(db::Connection& c, int classId, const sheet::SheetTable& table)
{
    const basedata::ItemClass itemClass = *basedata::ItemClass::load(c, classId);
    const QList<ExchangeField> fields = exchangefields::forImport(c, itemClass);
    QList<int> columns;
    for (int col = 0; col < table.columnCount(); ++col)
        columns << col;
    BasicDataImport import(c, itemClass, fields, BasicDataImport::Mode::Append);
    const BasicDataImport::Result result = import.run(table, BasicDataImport::positional(columns, int(fields.size())));
    // One row is left out of the count: 101 rows must give 100 correct.
    if (result.correct != table.rowCount() - 1)
        throw std::runtime_error("the import refused rows");
}
