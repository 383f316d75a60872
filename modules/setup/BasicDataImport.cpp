#include "modules/setup/BasicDataImport.h"

#include "basedata/GoodsBarcode.h"
#include "basedata/MaxNum.h"
#include "basedata/Refusal.h"
#include "common/SetWrites.h"
#include "common/stockbooks/InitialStock.h"
#include "common/stockbooks/StockRebuild.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlFunctions.h"

#include <QDate>
#include <QElapsedTimer>
#include <cmath>

using basedata::Refusal;
using namespace exchangefields;

namespace {

// Rows stored between commits: a commit per row would wait for the disk each time.
constexpr int RowsPerCommit = 500;
constexpr int AmountPlaces = 2;
// The set's options rows holding its quantity and price decimals, and what a set without them keeps.
constexpr int QtyPlacesRow = 8;
constexpr int PricePlacesRow = 30;
constexpr int DefaultPlaces = 2;
// SQLite's temp_store setting that keeps temporary data in memory.
constexpr qint64 TempStoreMemory = 2;

QString q(const QString& name) { return db::Connection::quoteName(name); }

// Keeps the journals of the rows' savepoints in memory for one run: spilled to a temporary file
// they cost a write per page and row. Only possible outside a transaction.
class MemoryJournals {
public:
    explicit MemoryJournals(db::Connection& connection) : m_db(connection)
    {
        if (m_db.transactionDepth() == 0) {
            m_old = m_db.tuning(QStringLiteral("temp_store"));
            m_db.setTuning(QStringLiteral("temp_store"), TempStoreMemory);
        }
    }
    ~MemoryJournals()
    {
        if (m_old < 0 || m_db.transactionDepth() != 0)
            return;
        try {
            m_db.setTuning(QStringLiteral("temp_store"), m_old);
        } catch (const db::DbError&) {
            // The setting only speeds up journals; keeping it is harmless.
        }
    }
    MemoryJournals(const MemoryJournals&) = delete;
    MemoryJournals& operator=(const MemoryJournals&) = delete;

private:
    db::Connection& m_db;
    qint64 m_old = -1;
};

// The decimals an options row of the set holds.
int storedPlaces(db::Connection& connection, int row)
{
    bool ok = false;
    const int places = connection.scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = ?"), {row})
                           .toString().trimmed().toInt(&ok);
    return ok && places >= 0 ? places : DefaultPlaces;
}

// The day a date cell shows: its text is the day's serial number, counted as spreadsheets count.
QString dateOfSerial(const QString& serial)
{
    return QDate(1899, 12, 30).addDays(qint64(std::floor(serial.toDouble()))).toString(Qt::ISODate);
}

QString cellOf(const sheet::SheetTable& table, int row, const QList<int>& feeding, int field)
{
    if (field >= feeding.size() || feeding.at(field) < 0)
        return QString();
    const QString text = table.cell(row, feeding.at(field));
    return table.cellKind(row, feeding.at(field)) == sheet::SheetTable::CellKind::Date ? dateOfSerial(text) : text;
}

// The first field of the row fed by a formula whose result the file does not keep; -1 for none.
int fieldWithoutResult(const sheet::SheetTable& table, int row, const QList<int>& feeding)
{
    for (int field = 0; field < feeding.size(); ++field) {
        if (feeding.at(field) >= 0 && table.isFormulaWithoutResult(row, feeding.at(field)))
            return field;
    }
    return -1;
}

// Whether no cell the import reads in the row holds anything: a blank row is no row.
bool isBlank(const sheet::SheetTable& table, int row, const QList<int>& feeding)
{
    for (int field = 0; field < feeding.size(); ++field)
        if (!cellOf(table, row, feeding, field).trimmed().isEmpty())
            return false;
    return true;
}

// Digit counts of the barcodes a number cell holds whole: EAN-8, UPC-A, EAN-13 and ITF-14. Any
// other count may have lost leading zeros (an EAN-8 of 00012348 reads 12348) or, past 15
// digits, its last digits.
bool isWholeBarcodeNumber(const QString& digits)
{
    return digits.size() == 8 || digits.size() == 12 || digits.size() == 13 || digits.size() == 14;
}

// Refuses a cell whose kind loses what was typed, and says where it may have: a code or a
// barcode in a number cell past 15 digits (its last digits are gone); a barcode in a number cell
// without a whole barcode's digits (an EAN-8 of 00012348 reads 12348); a date where the field
// takes no date (a 规格型号 the spreadsheet took for a day). A code in a number cell is taken as
// the sheet shows it, with a note: its leading zeros, if it had any, are gone (0901 reads 901).
QString checkKind(const sheet::SheetTable& table, int row, int col, const ExchangeField& field, bool code, bool barcode)
{
    const sheet::SheetTable::CellKind kind = table.cellKind(row, col);
    const QString text = table.cell(row, col).trimmed();
    const QString retype = QStringLiteral("，请在 Excel 中把该列设为文本格式，重新输入后再导入");
    if (kind == sheet::SheetTable::CellKind::Date && field.fieldType != QLatin1String("0"))
        throw Refusal(QStringLiteral("%1“%2”在表格中是日期，不是所填的内容").arg(field.caption, dateOfSerial(text)) + retype);
    if (kind != sheet::SheetTable::CellKind::Number || !(code || barcode))
        return QString();
    if (text.size() > 15)
        throw Refusal(QStringLiteral("%1“%2”在表格中是数字，第15位以后的数字已经丢失").arg(field.caption, text) + retype);
    if (barcode && !isWholeBarcodeNumber(text))
        throw Refusal(QStringLiteral("%1“%2”在表格中是数字，开头的0已经丢失或位数不对").arg(field.caption, text) + retype);
    if (!code)
        return QString();
    return QStringLiteral("%1“%2”在表格中是数字，已按“%2”导入；如原%1以0开头，请把该列设为文本格式，重新输入后覆盖导入")
        .arg(field.caption, text);
}

} // namespace

BasicDataImport::BasicDataImport(db::Connection& connection, basedata::ItemClass itemClass, QList<ExchangeField> fields,
                                 Mode mode)
    : m_db(connection), m_class(std::move(itemClass)), m_fields(std::move(fields)), m_mode(mode),
      m_qtyPlaces(storedPlaces(connection, QtyPlacesRow)), m_pricePlaces(storedPlaces(connection, PricePlacesRow)),
      m_hasTable(!m_class.table.isEmpty() && connection.tableExists(m_class.table)), m_rules(connection, m_class)
{
}

QList<int> BasicDataImport::positional(const QList<int>& listedColumns, int fieldCount)
{
    QList<int> feeding(fieldCount, -1);
    for (int k = 0; k < fieldCount && k < listedColumns.size(); ++k)
        feeding[k] = listedColumns.at(k);
    return feeding;
}

QString BasicDataImport::unfedNote(const QString& heading, const QString& text) const
{
    const QString lost = QStringLiteral("“%1”列的“%2”没有导入：").arg(heading, text);
    if (m_class.id == basedata::ItemClass::Goods && heading == basedata::GoodsBarcode::field().caption)
        return lost + QStringLiteral("本账套没有启用“多仓库与全部单据”，不保存货品的条码");
    return lost + QStringLiteral("%1没有与该列对应的项目").arg(m_class.name);
}

BasicDataImport::RowKind BasicDataImport::kindOf(const sheet::SheetTable& table, int row, const QList<int>& feeding,
                                                 QString& note) const
{
    // Read as empty, such a cell would skip the row or store a wrong value unseen.
    const int formula = fieldWithoutResult(table, row, feeding);
    if (formula >= 0)
        throw Refusal(m_fields.at(formula).caption + QStringLiteral("是没有计算结果的公式，请在 Excel 中打开该文件并保存后再导入"));
    if (isBlank(table, row, feeding))
        return RowKind::Skipped;
    for (int field = 0; field < feeding.size() && field < m_fields.size(); ++field) {
        if (feeding.at(field) >= 0)
            note += checkKind(table, row, feeding.at(field), m_fields.at(field), field == Code,
                              m_class.id == basedata::ItemClass::Goods && basedata::GoodsBarcode::isBarcode(m_fields.at(field).fieldName));
    }
    for (const int col : m_unfed) {
        const QString text = table.cell(row, col).trimmed();
        if (!text.isEmpty())
            note += (note.isEmpty() ? QString() : QStringLiteral("；")) + unfedNote(table.cell(0, col).trimmed(), text);
    }
    const bool category = cellOf(table, row, feeding, CategoryFlag).trimmed() == QString::fromUtf8(CategoryMark);
    if (cellOf(table, row, feeding, Name).trimmed().isEmpty())
        throw Refusal(m_fields.at(Name).caption + QStringLiteral("不能为空"));
    if (!category && cellOf(table, row, feeding, Code).trimmed().isEmpty())
        throw Refusal(m_fields.at(Code).caption + QStringLiteral("不能为空"));
    return category ? RowKind::Category : RowKind::Item;
}

void BasicDataImport::forEachRow(const sheet::SheetTable& table, const QList<int>& feeding,
                                 const std::function<void(int, RowKind)>& take, const std::function<void(const RowError&)>& refuse,
                                 const std::function<void()>& rowDone)
{
    for (int row = 1; row < table.rowCount(); ++row) {
        try {
            QString note;
            const RowKind kind = kindOf(table, row, feeding, note);
            if (!note.isEmpty())
                m_notes.insert(row + 1, note);
            if (kind != RowKind::Skipped)
                take(row, kind);
        } catch (const Refusal& e) {
            refuse({row + 1, e.message()});
        } catch (const db::DbError& e) {
            // A statement the row's values broke fails the row; a failing account set ends the import.
            if (e.kind() != db::DbError::Kind::Failed)
                throw;
            refuse({row + 1, e.message()});
        }
        // What fails here is the set's, never the row's.
        rowDone();
    }
}

BasicDataImport::Result BasicDataImport::run(const sheet::SheetTable& table, const QList<int>& feeding,
                                             const Progress& progress)
{
    Result result;
    for (int row = 1; row < table.rowCount(); ++row)
        result.rows += isBlank(table, row, feeding) && fieldWithoutResult(table, row, feeding) < 0 ? 0 : 1;
    m_saved = 0;
    m_unsettled = 0;
    m_notes.clear();
    // A headed column that feeds no field is said of each row it holds something in.
    m_unfed.clear();
    for (int col = 0; col < table.columnCount(); ++col)
        if (!table.cell(0, col).trimmed().isEmpty() && !feeding.contains(col))
            m_unfed << col;
    m_parents.clear();
    m_links.clear();
    m_units.clear();
    if (m_fields.size() < FirstValue)
        return result;
    // On a server the rows go a batch at a time to the set's function, the owner's as an operator's.
    SetWrites::of(m_db, SetWrites::Caller::OperatorOrOwner)
        .run([&] { runWithProgramSql(table, feeding, progress, result); }, [&] { runInBatches(table, feeding, progress, result); });
    for (const RowError& error : std::as_const(result.errors))
        m_notes.remove(error.row);
    for (auto note = m_notes.cbegin(); note != m_notes.cend(); ++note)
        result.notes.append({note.key(), note.value()});
    std::sort(result.notes.begin(), result.notes.end(), [](const RowError& a, const RowError& b) { return a.row < b.row; });
    return result;
}

void BasicDataImport::runWithProgramSql(const sheet::SheetTable& table, const QList<int>& feeding, const Progress& progress,
                                        Result& result)
{
    int pending = 0;
    const auto rowDone = [&] {
        if (progress)
            progress(result);
        if (pending >= RowsPerCommit) {
            m_db.commit();
            m_saved += pending;
            pending = 0;
            m_db.begin();
        }
    };
    const MemoryJournals journals(m_db);
    m_db.begin();
    try {
        forEachRow(table, feeding,
                   [&](int row, RowKind kind) {
                       if (kind == RowKind::Category)
                           importCategory(table, row, feeding);
                       else
                           storeItem(readItem(table, row, feeding, false));
                       ++result.correct;
                       ++pending;
                   },
                   [&](const RowError& error) {
                       ++result.failed;
                       result.errors.append(error);
                   },
                   rowDone);
        m_db.commit();
        m_saved += pending;
    } catch (...) {
        m_db.rollback();
        throw;
    }
    if (m_class.id == basedata::ItemClass::Goods && result.correct > 0)
        StockRebuild::rebuild(m_db);
}

void BasicDataImport::runInBatches(const sheet::SheetTable& table, const QList<int>& feeding, const Progress& progress,
                                   Result& result)
{
    ImportBatch batch(m_db, m_class.id, m_mode == Mode::Overwrite);
    QList<RowError> refused;   // the batch's rows refused as they were read
    int batchRows = ImportBatch::FirstRows;
    const auto send = [&] {
        QElapsedTimer took;
        took.start();
        QList<RowError> errors = refused;
        for (const auto& [row, reason] : sent(batch))
            errors.append({row, reason});
        const int stored = batch.size() - int(errors.size() - refused.size());
        std::stable_sort(errors.begin(), errors.end(), [](const RowError& a, const RowError& b) { return a.row < b.row; });
        result.correct += stored;
        result.failed += int(errors.size());
        result.errors += errors;
        m_saved += stored;
        batch.clear();
        refused.clear();
        batchRows = ImportBatch::nextRows(batchRows, took.elapsed());
        if (progress)
            progress(result);
    };
    forEachRow(table, feeding,
               [&](int row, RowKind kind) {
                   if (kind == RowKind::Category)
                       batch.addCategory(row + 1, cellOf(table, row, feeding, Code).trimmed(),
                                         cellOf(table, row, feeding, Name).trimmed(),
                                         cellOf(table, row, feeding, exchangefields::Parent).trimmed());
                   else
                       batch.addItem(row + 1, readItem(table, row, feeding, true));
               },
               [&](const RowError& error) { refused.append(error); },
               [&] {
                   if (batch.size() + refused.size() >= batchRows)
                       send();
               });
    send();
}

QList<QPair<int, QString>> BasicDataImport::sent(ImportBatch& batch)
{
    try {
        return batch.send();
    } catch (const db::DbError& e) {
        if (e.kind() == db::DbError::Kind::OutcomeUnknown)
            m_unsettled = batch.size();
        throw;
    }
}

BasicDataImport::ParentRow BasicDataImport::parentNamed(const QString& name)
{
    if (name.isEmpty())
        return {};
    const auto cached = m_parents.constFind(name.toLower());
    if (cached != m_parents.constEnd())
        return *cached;
    ParentRow parent;
    const db::Recordset rs = m_db.query(
        QStringLiteral("SELECT fitemid, ifnull(fNBNumber, '.' || fitemid || '.'), fdepth FROM tblItem "
                       "WHERE fitemclassid = ? AND fisdetail = 0 AND fname = ? ORDER BY fitemid LIMIT 1"),
        {m_class.id, name});
    // A name that is no category puts the row at the top level.
    if (!rs.rows().isEmpty()) {
        const QVariantList& found = rs.rows().first();
        parent = {found.at(0).toLongLong(), found.at(1).toString(), found.at(2).toInt()};
    }
    m_parents.insert(name.toLower(), parent);
    return parent;
}

std::optional<qint64> BasicDataImport::linkedId(const ExchangeField& field, const QString& name)
{
    const QString key = field.itemType + QLatin1Char('|') + QString::number(field.valueClassId) + QLatin1Char('|') + name.toLower();
    const auto cached = m_links.constFind(key);
    if (cached != m_links.constEnd())
        return *cached;
    const QString table = field.itemType == QLatin1String("1") ? QStringLiteral("tblSubType") : QStringLiteral("tblItem");
    const QVariant id = m_db.scalar(
        QStringLiteral("SELECT fitemid FROM %1 WHERE fitemclassid = ? AND fname = ? ORDER BY fitemid LIMIT 1").arg(table),
        {field.valueClassId, name});
    const std::optional<qint64> found = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    // Entries of the class being imported may still appear during the run.
    if (!isOwnLink(field))
        m_links.insert(key, found);
    return found;
}

bool BasicDataImport::isOwnLink(const ExchangeField& field) const
{
    return field.itemType == QLatin1String("0") && field.valueClassId == m_class.id;
}

QList<basedata::FieldRules::ColumnValue> BasicDataImport::valuesOf(const ExchangeField& field, const QString& text)
{
    QList<basedata::FieldRules::ColumnValue> values = readValues(field, text);
    for (basedata::FieldRules::ColumnValue& value : values) {
        const int places = placesOf(value.column);
        if (places >= 0 && !value.value.isNull())
            value.value = db::roundHalfAway(value.value.toDouble(), places);
    }
    return values;
}

QList<basedata::FieldRules::ColumnValue> BasicDataImport::readValues(const ExchangeField& field, const QString& text)
{
    // No initial stock, as an item added in its window starts.
    if (field.role == ExchangeField::Role::OpeningQty || field.role == ExchangeField::Role::OpeningAmount)
        return {{field.fieldName, text.isEmpty() ? 0.0 : m_rules.number(field.caption, field.fieldName, text)}};
    if (field.isLinked() && text.isEmpty() && !field.mayBeEmpty)
        throw Refusal(field.caption + QStringLiteral("不能为空"));
    if (field.isLinked() && !text.isEmpty()) {
        const std::optional<qint64> id = linkedId(field, text);
        if (!id)
            throw Refusal(field.caption + QStringLiteral("输入不正确"));
        return m_rules.values(field.dictionaryField(), QString::number(*id));
    }
    // A unit is looked up by its name once a run.
    if (field.fieldName.compare(QLatin1String("funit"), Qt::CaseInsensitive) != 0)
        return m_rules.values(field.dictionaryField(), text);
    const auto known = m_units.constFind(text);
    if (known != m_units.constEnd())
        return *known;
    return *m_units.insert(text, m_rules.values(field.dictionaryField(), text));
}

// A good's quantities keep the set's quantity decimals, its prices the price decimals and its
// amount cents, as the initial stock window keeps them; -1 for a column kept as read.
int BasicDataImport::placesOf(const QString& column) const
{
    if (m_class.id != basedata::ItemClass::Goods)
        return -1;
    const auto is = [&column](const char* name) { return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("fQty") || is("fMinQty") || is("fMaxQty"))
        return m_qtyPlaces;
    if (is("fInPrice") || is("fOutPrice"))
        return m_pricePlaces;
    return is("fAmount") ? AmountPlaces : -1;
}

void BasicDataImport::writeTreeRow(qint64 id, const QString& code, const QString& name, const ParentRow& parent, bool detail)
{
    m_db.execute(QStringLiteral("INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fparentid, fisdetail, fdepth, "
                                "fislock, fNBNumber) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                 {id, code, name, m_class.id, parent.id, detail ? 1 : 0, parent.depth + 1,
                  QString(parent.path + QString::number(id) + QLatin1Char('.'))});
}

ImportedItem BasicDataImport::readItem(const sheet::SheetTable& table, int row, const QList<int>& feeding, bool ownLinksByName)
{
    if (!m_hasTable)
        throw Refusal(QStringLiteral("项目类别“%1”的数据表不存在").arg(m_class.name));
    ImportedItem item;
    item.code = cellOf(table, row, feeding, Code).trimmed();
    item.name = cellOf(table, row, feeding, Name).trimmed();
    item.parent = cellOf(table, row, feeding, exchangefields::Parent).trimmed();
    for (int k = FirstValue; k < m_fields.size(); ++k) {
        const ExchangeField& field = m_fields.at(k);
        if (field.caption.trimmed().isEmpty())
            continue;
        const QString text = cellOf(table, row, feeding, k).trimmed();
        // The server finds such a link when it stores the row, after the rows before it.
        if (ownLinksByName && isOwnLink(field) && !text.isEmpty()) {
            item.ownLinks.append({field.fieldName, field.caption, text});
            continue;
        }
        const QList<basedata::FieldRules::ColumnValue> stored = valuesOf(field, text);
        item.values += stored;
        if (field.role == ExchangeField::Role::OpeningQty)
            item.qty = stored.first().value.toDouble();
        else if (field.role == ExchangeField::Role::OpeningAmount)
            item.amount = stored.first().value.toDouble();
        else if (m_class.id == basedata::ItemClass::Goods && basedata::GoodsBarcode::isBarcode(field.fieldName))
            item.barcode = stored.first().value.toString();
    }
    return item;
}

void BasicDataImport::storeItem(const ImportedItem& item)
{
    qint64 oldId = 0;
    const db::Recordset same = m_db.query(
        QStringLiteral("SELECT fitemid, fisdetail, fnumber FROM tblItem WHERE fitemclassid = ? AND fnumber = ? "
                       "ORDER BY fisdetail, fitemid"),
        {m_class.id, item.code});
    for (const QVariantList& found : same.rows()) {
        if (found.at(1).toInt() == 0)
            throw Refusal(item.code + QStringLiteral("代码已被分类使用"));
        if (m_mode == Mode::Append)
            throw Refusal(found.at(2).toString() + QStringLiteral("代码已经存在"));
        oldId = found.at(0).toLongLong();
        break;
    }
    if (m_class.id == basedata::ItemClass::Goods)
        basedata::GoodsBarcode::checkFree(m_db, item.code, item.barcode, oldId);
    const ParentRow parent = parentNamed(item.parent);

    db::Transaction tx(m_db);
    const qint64 id = oldId != 0 ? oldId : basedata::MaxNum::next(m_db, QStringLiteral("tblItem"));
    if (oldId != 0) {
        m_db.execute(QStringLiteral("DELETE FROM tblItem WHERE fitemid = ?"), {id});
        m_db.execute(QStringLiteral("DELETE FROM %1 WHERE fitemid = ?").arg(q(m_class.table)), {id});
    }
    QStringList quoted{q(QStringLiteral("fnumber")), q(QStringLiteral("fname"))};
    QVariantList values{item.code, item.name};
    for (const basedata::FieldRules::ColumnValue& value : item.values) {
        quoted << q(value.column);
        values << value.value;
    }
    m_db.execute(QStringLiteral("INSERT INTO %1 (fitemid, %2) VALUES (?%3)")
                     .arg(q(m_class.table), quoted.join(QLatin1String(", ")), QStringLiteral(", ?").repeated(quoted.size())),
                 QVariantList{id} + values);
    writeTreeRow(id, item.code, item.name, parent, true);
    // Only the initial row is replaced; the rows of closed periods stay. The current stock
    // follows in one rebuild after the last row.
    if (m_class.id == basedata::ItemClass::Goods)
        InitialStock::replaceRow(m_db, InitialStock::Row{id, item.code, item.name, {}, {}, item.qty,
                                                         item.qty != 0 ? item.amount / item.qty : 0.0, item.amount, {}});
    tx.commit();
}

void BasicDataImport::importCategory(const sheet::SheetTable& table, int row, const QList<int>& feeding)
{
    const QString code = cellOf(table, row, feeding, Code).trimmed();
    const QString name = cellOf(table, row, feeding, Name).trimmed();
    const ParentRow parent = parentNamed(cellOf(table, row, feeding, exchangefields::Parent).trimmed());
    const QVariant existing = m_db.scalar(
        QStringLiteral("SELECT fitemid FROM tblItem WHERE fitemclassid = ? AND fisdetail = 0 AND fparentid = ? "
                       "AND fname = ? ORDER BY fitemid LIMIT 1"),
        {m_class.id, parent.id, name});
    if (existing.isValid() && m_mode == Mode::Append)
        throw Refusal(name + QStringLiteral("已经存在"));
    const qint64 oldId = existing.isValid() ? existing.toLongLong() : 0;
    if (!code.isEmpty()
        && m_db.scalar(QStringLiteral("SELECT 1 FROM tblItem WHERE fitemclassid = ? AND fnumber = ? AND fitemid <> ?"),
                       {m_class.id, code, oldId}).isValid())
        throw Refusal(code + QStringLiteral("代码已经存在"));

    db::Transaction tx(m_db);
    // A replaced category keeps its id, its place and what lies under it.
    if (oldId != 0)
        m_db.execute(QStringLiteral("UPDATE tblItem SET fnumber = ?, fname = ?, fislock = 0 WHERE fitemid = ?"),
                     {code, name, oldId});
    else
        writeTreeRow(basedata::MaxNum::next(m_db, QStringLiteral("tblItem")), code, name, parent, false);
    tx.commit();
    m_parents.clear();
}
