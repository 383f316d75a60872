// save: ten-line inbound bills through the bill save into a 10 k goods / 100 k bill set; the
// reference makes the same inserts and updates as plain SQLite statements, one transaction per
// bill. The ratio is our bills per second over the reference's.
#include "BenchCommand.h"

#include "bench/gen/AccountSetGenerator.h"
#include "billframe/store/BillData.h"
#include "billframe/store/BillSaver.h"
#include "platform/db/Connection.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr int kBills = 2000;
constexpr int kLines = 10;
constexpr int kBatch = 50;

struct Line {
    qint64 item;
    double qty;
    double price;
};

QList<QList<Line>> makeBills(const QList<qint64>& goods)
{
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> pick(0, int(goods.size()) - 1), qty(1, 200), cents(1, 20000);
    QList<QList<Line>> bills;
    for (int b = 0; b < kBills; ++b) {
        QList<Line> lines;
        for (int l = 0; l < kLines; ++l)
            lines << Line{goods.at(pick(rng)), double(qty(rng)), cents(rng) / 100.0};
        bills << lines;
    }
    return bills;
}

BillData toBill(const QList<Line>& lines)
{
    BillData bill;
    bill.lookupTexts = {QStringLiteral("x"), QString()};
    bill.lookupIds = {QStringLiteral("43"), QString()};
    bill.fieldTexts = {QString()};
    bill.date = QDate(2024, 6, 3);
    int row = 0;
    for (const Line& l : lines) {
        BillLine line;
        line.gridRow = ++row;
        line.cells.insert(1, LineCell{QStringLiteral("c"), QString::number(l.item), 0});
        line.cells.insert(6, LineCell{QString::number(l.qty, 'f', 2), QString(), l.qty});
        line.cells.insert(7, LineCell{QString::number(l.price, 'f', 2), QString(), l.price});
        line.cells.insert(8, LineCell{QString::number(l.qty * l.price, 'f', 2), QString(), l.qty * l.price});
        bill.lines << line;
    }
    return bill;
}

double secondsOf(const std::function<void()>& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Saves through the bill save, one transaction per bill as the editor does.
class OurSaver {
public:
    explicit OurSaver(const QString& path)
        : m_connection(db::Connection::open(path)), m_saver(*m_connection, BillLayout::read(*m_connection, 1))
    {
        m_context.kind = 1;
        m_context.userId = 1;
        m_context.year = 2024;
        m_context.period = 6;
    }
    void save(const QList<Line>& lines) { m_saver.insertBill(toBill(lines), m_context); }

private:
    db::ConnectionPtr m_connection;
    BillSaver m_saver;
    SaveContext m_context;
};

// The same writes with prepared statements on a bare SQLite handle.
class RawSaver {
public:
    explicit RawSaver(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        sqlite3_busy_timeout(m_db, 10000);
        exec("PRAGMA journal_mode=WAL");
    }
    ~RawSaver()
    {
        for (const auto& entry : m_statements)
            sqlite3_finalize(entry.second);
        sqlite3_close(m_db);
    }

    void save(const QList<Line>& lines)
    {
        exec("BEGIN IMMEDIATE");
        sqlite3_stmt* maxId = prepare("SELECT fmaxnum FROM tblMaxNum WHERE ftablename = 'ICStockBill'");
        step(maxId);
        const qint64 id = sqlite3_column_int64(maxId, 0) + 1;
        sqlite3_reset(maxId);
        run(prepare("UPDATE tblMaxNum SET fmaxnum = fmaxnum + 1 WHERE ftablename = 'ICStockBill'"));
        sqlite3_stmt* number = prepare("SELECT fbillno, flength FROM tblMaxBillNo WHERE fTypeId = 1");
        step(number);
        const QString serial = QString::number(sqlite3_column_int64(number, 0) + 1)
                                   .rightJustified(sqlite3_column_int(number, 1), QLatin1Char('0'));
        sqlite3_reset(number);
        run(prepare("UPDATE tblMaxBillNo SET fbillno = fbillno + 1 WHERE fTypeId = 1"));
        run(prepare("DELETE FROM tblBillNoAdd WHERE ftypeid = 1 AND finterid = ?"), {serial.toLongLong()});
        const QByteArray billNo = (QStringLiteral("RK240603") + serial).toUtf8();
        // The save looks whether a stored bill of the kind carries the number already.
        sqlite3_stmt* inUse = prepare("SELECT 1 FROM icstockbill WHERE fbillno = ? AND ftrantype = 1 LIMIT 1");
        sqlite3_bind_text(inUse, 1, billNo.constData(), -1, SQLITE_TRANSIENT);
        const bool used = sqlite3_step(inUse) == SQLITE_ROW;
        sqlite3_reset(inUse);
        if (used)
            throw std::runtime_error("bill number in use");
        const QByteArray serialText = serial.toUtf8();
        sqlite3_stmt* head = prepare("INSERT INTO icstockbill (finterid, fstatus, fcancellation, fsupplyid, fstockid1, "
                                     "fnote, fdate, fOperator, ftrantype, fyear, fperiod, frob, fBillNumber, fbillno) "
                                     "VALUES (?, 0, 0, 43, 0, '', '2024-06-03', 1, 1, 2024, 6, 0, ?, ?)");
        sqlite3_bind_int64(head, 1, id);
        sqlite3_bind_text(head, 2, serialText.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(head, 3, billNo.constData(), -1, SQLITE_TRANSIENT);
        run(head);
        sqlite3_stmt* line = prepare("INSERT INTO icstockbillentry (finterid, forderid, fentryid, fitemid, fbatchno, fqty, "
                                     "fPrice, fAmount, fMemory) VALUES (?, ?, ?, ?, '', ?, ?, ?, '')");
        sqlite3_stmt* stock = prepare("INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (?, ?, ?) "
                                      "ON CONFLICT (fitemid) DO UPDATE SET fqty = fqty + excluded.fqty, "
                                      "famount = famount + excluded.famount");
        int n = 0;
        for (const Line& l : lines) {
            ++n;
            const double amount = QString::number(l.qty * l.price, 'f', 2).toDouble();
            sqlite3_bind_int64(line, 1, id);
            sqlite3_bind_int(line, 2, n);
            sqlite3_bind_int(line, 3, n);
            sqlite3_bind_int64(line, 4, l.item);
            sqlite3_bind_double(line, 5, l.qty);
            sqlite3_bind_double(line, 6, l.price);
            sqlite3_bind_double(line, 7, amount);
            run(line);
            sqlite3_bind_int64(stock, 1, l.item);
            sqlite3_bind_double(stock, 2, l.qty);
            sqlite3_bind_double(stock, 3, amount);
            run(stock);
        }
        run(prepare("DELETE FROM tblTimeStock WHERE fqty = 0 AND famount = 0"));
        exec("COMMIT");
    }

private:
    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    sqlite3_stmt* prepare(const char* sql)
    {
        auto it = m_statements.find(sql);
        if (it != m_statements.end())
            return it->second;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        m_statements[sql] = s;
        return s;
    }
    void step(sqlite3_stmt* s)
    {
        if (sqlite3_step(s) != SQLITE_ROW)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    void run(sqlite3_stmt* s, std::initializer_list<qint64> ints = {})
    {
        int i = 0;
        for (qint64 v : ints)
            sqlite3_bind_int64(s, ++i, v);
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }

    sqlite3* m_db = nullptr;
    std::map<const char*, sqlite3_stmt*> m_statements;
};

QList<qint64> goodsOf(const QString& path)
{
    const db::ConnectionPtr connection = db::Connection::open(path);
    QList<qint64> goods;
    const db::Recordset rs = connection->query(QStringLiteral("SELECT fitemid FROM icitem"));
    for (const QVariantList& row : rs.rows())
        goods << row.at(0).toLongLong();
    return goods;
}

int runSave()
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base.qv"));
    QString error;
    const QString given = qEnvironmentVariable("PELVAN_BENCH_SET");
    if (!given.isEmpty()) {
        QFile::copy(given, base);
    } else {
        std::printf("generating 10000 goods and 100000 bills ...\n");
        std::fflush(stdout);
        if (!AccountSetGenerator::generate(base, GenerateOptions{10000, 100000, 10, 1}, &error)) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 1;
        }
    }
    const QString oursPath = dir.filePath(QStringLiteral("ours.qv"));
    const QString rawPath = dir.filePath(QStringLiteral("raw.qv"));
    QFile::copy(base, oursPath);
    QFile::copy(base, rawPath);
    const QList<QList<Line>> bills = makeBills(goodsOf(base));
    ::sync();

    // Turns in small batches, so both see the same disk and cache conditions.
    OurSaver oursSaver(oursPath);
    RawSaver rawSaver(rawPath);
    double ours = 0;
    double raw = 0;
    for (int first = 0; first < kBills; first += kBatch) {
        const QList<QList<Line>> batch = bills.mid(first, kBatch);
        ours += secondsOf([&] { for (const QList<Line>& lines : batch) oursSaver.save(lines); });
        raw += secondsOf([&] { for (const QList<Line>& lines : batch) rawSaver.save(lines); });
    }
    std::printf("save ours %d bills in %.0f ms (%.0f bills/s)\n", kBills, ours * 1000, kBills / ours);
    std::printf("save raw  %d bills in %.0f ms (%.0f bills/s)\n", kBills, raw * 1000, kBills / raw);
    std::printf("ratio %.3f\n", raw / ours);
    return 0;
}

const BenchCommand registration("save", runSave);

} // namespace
