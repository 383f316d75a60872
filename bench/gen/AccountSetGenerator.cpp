#include "bench/gen/AccountSetGenerator.h"

#include "billframe/store/BillData.h"
#include "billframe/store/BillSaver.h"
#include "billframe/store/StockPosting.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "schema/AccountSetBuilder.h"

#include <random>

namespace {

constexpr int kCategories = 50;
constexpr int kSuppliers = 200;
constexpr int kDepartments = 20;
constexpr int kBillsPerTransaction = 500;

class Generator {
public:
    Generator(db::Connection& c, const GenerateOptions& o) : m_db(c), m_options(o), m_rng(o.seed) {}

    void run()
    {
        m_nextId = m_db.scalar(QStringLiteral("SELECT fmaxnum FROM tblMaxNum WHERE ftablename = 'tblItem'")).toLongLong();
        {
            db::Transaction tx(m_db);
            addGoods();
            m_suppliers = addPartners(2, QStringLiteral("tblSupply"), QStringLiteral("供应商"), kSuppliers);
            m_departments = addPartners(5, QStringLiteral("tblDepartment"), QStringLiteral("部门"), kDepartments);
            m_db.execute(QStringLiteral("UPDATE tblMaxNum SET fmaxnum = ? WHERE ftablename = 'tblItem'"), {m_nextId});
            tx.commit();
        }
        addBills();
    }

private:
    qint64 addItem(int classId, qint64 parent, const QString& number, const QString& name, bool detail)
    {
        const qint64 id = ++m_nextId;
        m_db.execute(QStringLiteral("INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fparentid, fisdetail, "
                                    "fdepth, fislock, fNBNumber) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                     {id, number, name, classId, parent, detail ? 1 : 0, parent ? 2 : 1,
                      QVariant(parent ? QStringLiteral(".%1.%2.").arg(parent).arg(id) : QStringLiteral(".%1.").arg(id))});
        return id;
    }

    void addGoods()
    {
        std::uniform_int_distribution<int> cents(1, 50000);
        QList<qint64> categories;
        for (int c = 0; c < kCategories; ++c)
            categories << addItem(3, 0, QStringLiteral("G%1").arg(c, 2, 10, QLatin1Char('0')), QStringLiteral("类别%1").arg(c), false);
        for (int g = 0; g < m_options.goods; ++g) {
            const QString number = QStringLiteral("G%1-%2").arg(g % kCategories, 2, 10, QLatin1Char('0')).arg(g, 6, 10, QLatin1Char('0'));
            const QString name = QStringLiteral("货品%1").arg(g);
            const qint64 id = addItem(3, categories.at(g % kCategories), number, name, true);
            const QVariant minQty = m_options.stockLimits ? QVariant(20 + g % 50) : QVariant();
            const QVariant maxQty = m_options.stockLimits ? QVariant(150 + g % 100) : QVariant();
            m_db.execute(QStringLiteral("INSERT INTO icitem (fitemid, fnumber, fname, fmodel, funit, funitid, fInPrice, fOutPrice, "
                                        "fMinQty, fMaxQty) VALUES (?, ?, ?, ?, '个', 2, ?, ?, ?, ?)"),
                         {id, number, name, QStringLiteral("型号%1").arg(g % 97), QVariant(cents(m_rng) / 100.0),
                          QVariant(cents(m_rng) / 80.0), minQty, maxQty});
            m_goods << id;
        }
    }

    QList<qint64> addPartners(int classId, const QString& table, const QString& word, int count)
    {
        QList<qint64> ids;
        for (int i = 0; i < count; ++i) {
            const QString number = QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
            const QString name = word + QString::number(i);
            const qint64 id = addItem(classId, 0, number, name, true);
            m_db.execute(QStringLiteral("INSERT INTO %1 (fitemid, fnumber, fname) VALUES (?, ?, ?)").arg(table), {id, number, name});
            ids << id;
        }
        return ids;
    }

    BillData randomBill(int kind)
    {
        std::uniform_int_distribution<int> day(0, 729), qty(1, 200), cents(1, 20000);
        BillData bill;
        const qint64 partner = kind == 1 ? pick(m_suppliers) : kind == 3 ? pick(m_departments) : 0;
        bill.lookupTexts = {QStringLiteral("x"), QString(), QString()};
        bill.lookupIds = {QString::number(partner), QString(), QString()};
        bill.fieldTexts = {QString()};
        bill.date = QDate(2023, 1, 1).addDays(day(m_rng));
        bill.red = kind != 5 && std::bernoulli_distribution(0.05)(m_rng);
        for (int l = 1; l <= m_options.lines; ++l) {
            const double q = kind == 5 && qty(m_rng) % 2 ? -qty(m_rng) : qty(m_rng);
            const double price = cents(m_rng) / 100.0;
            BillLine line;
            line.gridRow = l;
            line.cells.insert(1, LineCell{QStringLiteral("c"), QString::number(pick(m_goods)), 0});
            line.cells.insert(6, LineCell{QString::number(q), QString(), q});
            line.cells.insert(7, LineCell{QString::number(price, 'f', 2), QString(), price});
            line.cells.insert(8, LineCell{QString::number(q * price, 'f', 2), QString(), q * price});
            bill.lines << line;
        }
        return bill;
    }

    qint64 pick(const QList<qint64>& from)
    {
        return from.at(std::uniform_int_distribution<int>(0, int(from.size()) - 1)(m_rng));
    }

    // Mostly receipts, then issues, a few counts.
    int randomKind()
    {
        const int roll = std::uniform_int_distribution<int>(0, 99)(m_rng);
        return roll < 55 ? 1 : roll < 95 ? 3 : 5;
    }

    void addBills()
    {
        QMap<int, std::shared_ptr<BillSaver>> savers;
        for (int kind : {1, 3, 5})
            savers.insert(kind, std::make_shared<BillSaver>(m_db, BillLayout::read(m_db, kind)));
        for (int done = 0; done < m_options.bills;) {
            db::Transaction tx(m_db);
            for (int i = 0; i < kBillsPerTransaction && done < m_options.bills; ++i, ++done) {
                const int kind = randomKind();
                SaveContext context;
                context.kind = kind;
                context.userId = 1;
                context.year = 2024;
                context.period = 1;
                context.stockSign = kind == 3 ? -1 : 1;
                savers[kind]->insertBill(randomBill(kind), context);
            }
            tx.commit();
        }
    }

    db::Connection& m_db;
    GenerateOptions m_options;
    std::mt19937 m_rng;
    qint64 m_nextId = 0;
    QList<qint64> m_goods, m_suppliers, m_departments;
};

} // namespace

void AccountSetGenerator::fill(db::Connection& connection, const GenerateOptions& options)
{
    Generator(connection, options).run();
}

bool AccountSetGenerator::generate(const QString& path, const GenerateOptions& options, QString* error)
{
    if (!schema::buildAccountSet(path, error))
        return false;
    try {
        const db::ConnectionPtr connection = db::Connection::open(path, error);
        if (!connection)
            return false;
        // A demonstration set moves every bill into the current month at its first log-in.
        connection->execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = 100"));
        fill(*connection, options);
        if (StockPosting::current(*connection) != StockPosting::rebuild(*connection)) {
            if (error)
                *error = QStringLiteral("生成的即时库存与重算结果不符");
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}
