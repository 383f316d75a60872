// import: a 10 000-row goods sheet read from its .xlsx file and imported in append mode into the
// demonstration set, against the same sheet read from the same file and bare inserts of its rows
// (tree row, goods row, initial row) in one transaction on the same set. Each run starts from a
// fresh copy of the set, made before the clock starts.
#include "BenchCommand.h"
#include "SheetImport.h"

#include "basedata/ItemClass.h"
#include "platform/db/Connection.h"
#include "platform/sheet/XlsxReader.h"
#include "platform/sheet/XlsxWriter.h"
#include "schema/AccountSetBuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>

namespace {

constexpr int kRows = 10000;

// One heading row, then kRows goods whose values follow from the index: i = 53 gives code B00053,
// model M53, quantity 53 % 50 = 3 and amount 3 * 1.25 = 3.75. The amount is thus the quantity at
// the purchase price of 1.25.
sheet::SheetTable goodsSheet()
{
    sheet::SheetTable table(QStringLiteral("Sheet1"));
    table.appendRow({QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("是否为分类"), QStringLiteral("所属分类"),
                     QStringLiteral("规格型号"), QStringLiteral("计量单位"), QStringLiteral("最低库存"), QStringLiteral("最高库存"),
                     QStringLiteral("采购单价"), QStringLiteral("销售单价"), QStringLiteral("期初数量"), QStringLiteral("期初金额")});
    for (int i = 0; i < kRows; ++i)
        table.appendRow({QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("批量货品%1").arg(i), QString(),
                         QStringLiteral("电子元件"), QStringLiteral("M%1").arg(i % 97), QStringLiteral("个"), QStringLiteral("10"),
                         QStringLiteral("100"), QStringLiteral("1.25"), QStringLiteral("2.5"), QString::number(i % 50),
                         QString::number((i % 50) * 1.25)});
    return table;
}

void fresh(const QString& demo, const QString& path)
{
    // QFile::copy does not overwrite, so the old set has to go first. Its -wal and -shm files go
    // too, since SQLite would otherwise take them for the new copy's own.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    if (!QFile::copy(demo, path))
        throw std::runtime_error("cannot copy the demonstration set");
    // A copy takes over the permissions of its source, so writing is allowed explicitly.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// Both sides of the comparison call this inside their timed run, so the cost of reading the file
// weighs on each alike. The table is returned by value and outlives the reader.
sheet::SheetTable readSheet(const QString& file)
{
    sheet::XlsxReader reader;
    if (!reader.open(file))
        throw std::runtime_error("cannot read the goods sheet");
    return *reader.sheet(QStringLiteral("Sheet1"));
}

void ourImport(const QString& file, const QString& path)
{
    const db::ConnectionPtr connection = db::Connection::open(path);
    importWholeSheet(*connection, basedata::ItemClass::Goods, readSheet(file));
}

// Serves exec and prepare, which succeed with SQLITE_OK, as well as step, which succeeds with
// SQLITE_DONE or SQLITE_ROW. The message is that of the latest failure on the handle, so call this
// right after the call it checks.
void check(int rc, sqlite3* handle)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(handle));
}

void bareInserts(const QString& file, const QString& path)
{
    const sheet::SheetTable table = readSheet(file);
    sqlite3* h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    sqlite3_stmt* item = nullptr;
    sqlite3_stmt* goods = nullptr;
    sqlite3_stmt* balance = nullptr;
    // A single transaction spares a commit per row; IMMEDIATE takes the write lock here and not at
    // the first insert.
    check(sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), h);
    // ?1 is used twice, as the id and within the path: id 100001 under parent 9 gives
    // '.9.100001.'.
    check(sqlite3_prepare_v2(h, "INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fparentid, fisdetail, fdepth, fislock, "
                                "fNBNumber) VALUES (?1, ?2, ?3, 3, 9, 1, 2, 0, '.9.' || ?1 || '.')", -1, &item, nullptr), h);
    check(sqlite3_prepare_v2(h, "INSERT INTO icitem (fitemid, fnumber, fname, fmodel, funit, funitid, fMinQty, fMaxQty, fInPrice, "
                                "fOutPrice, fQty, fAmount) VALUES (?, ?, ?, ?, ?, 2, ?, ?, ?, ?, ?, ?)", -1, &goods, nullptr), h);
    check(sqlite3_prepare_v2(h, "INSERT INTO tblStockBal (fitemid, fqty, famount) VALUES (?, ?, ?)", -1, &balance, nullptr), h);
    // Row 0 holds the headings, so the goods start at 1 and get the ids 100001 to 110000, which
    // tie their three rows together.
    for (int row = 1; row < table.rowCount(); ++row) {
        const QStringList& c = table.rows().at(row);
        const qint64 id = 100000 + row;
        const QByteArray code = c.at(0).toUtf8(), name = c.at(1).toUtf8(), model = c.at(4).toUtf8(), unit = c.at(5).toUtf8();
        sqlite3_bind_int64(item, 1, id);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the statement, which outlives this pass
        // of the loop, keeps no pointer into the QByteArray.
        sqlite3_bind_text(item, 2, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(item, 3, name.constData(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(item), h);
        // A statement must be reset before new values can be bound to it for the next row.
        sqlite3_reset(item);
        sqlite3_bind_int64(goods, 1, id);
        sqlite3_bind_text(goods, 2, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(goods, 3, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(goods, 4, model.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(goods, 5, unit.constData(), -1, SQLITE_TRANSIENT);
        // Sheet columns 6 to 11 and parameters 6 to 11 happen to line up: the id takes a parameter
        // with no column, and the category columns 2 and 3 are left out.
        for (int k = 6; k <= 11; ++k)
            sqlite3_bind_double(goods, k, c.at(k).toDouble());
        check(sqlite3_step(goods), h);
        sqlite3_reset(goods);
        sqlite3_bind_int64(balance, 1, id);
        sqlite3_bind_double(balance, 2, c.at(10).toDouble());
        sqlite3_bind_double(balance, 3, c.at(11).toDouble());
        check(sqlite3_step(balance), h);
        sqlite3_reset(balance);
    }
    // The statements go before the handle, as sqlite3_close refuses to close while one is still
    // open.
    sqlite3_finalize(item);
    sqlite3_finalize(goods);
    sqlite3_finalize(balance);
    check(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), h);
    sqlite3_close(h);
}

int run()
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo.qv"));
    QString error;
    if (!schema::buildAccountSet(demo, &error))
        throw std::runtime_error(error.toStdString());
    const sheet::SheetTable table = goodsSheet();
    const QString file = dir.filePath(QStringLiteral("goods.xlsx"));
    if (!sheet::XlsxWriter::write(file, {table}, &error))
        throw std::runtime_error(error.toStdString());
    const QString path = dir.filePath(QStringLiteral("set.qv"));
    // Only the two imports are compared; the last argument replaces the set before each run, so
    // that no run meets the goods of the one before.
    compareRuns(
        "import", [&] { ourImport(file, path); }, [&] { bareInserts(file, path); }, 3,
        [] { std::printf("%d goods rows read from the sheet and imported\n", kRows); }, [&] { fresh(demo, path); });
    return 0;
}

const BenchCommand registered("import", run);

} // namespace
