#include "bench/gen/AccountSetGenerator.h"

#include "bench/gen/GeneratedSetLogIn.h"
#include "billframe/store/BillData.h"
#include "billframe/store/BillSaver.h"
#include "billframe/store/StockPosting.h"
#include "common/ParameterRows.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SetName.h"
#include "platform/db/server/ServerRoles.h"
#include "schema/AccountSetBuilder.h"

#include <QDate>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <stdexcept>

namespace {

constexpr int kCategories = 50;
constexpr int kSuppliers = 200;
constexpr int kDepartments = 20;
constexpr int kBillsPerTransaction = 500;
constexpr int kDays = 730;
// The first day bills are dated; the set starts in its month, since the initial stock is the
// stock at the start and no bill may lie before it.
const QDate kFirstDay(2023, 1, 1);
constexpr int Receipt = 1;
constexpr int Issue = 3;
constexpr int Count = 5;

double toCents(double value)
{
    return std::max(0.01, std::round(value * 100) / 100);
}

// A goods item's prices, and its last receipt so far.
struct Goods {
    qint64 id = 0;
    double cost = 0;          // what a unit usually costs
    double sellingPrice = 0;
    double lastPrice = 0;     // 0: not received yet
    double lastQty = 0;
    double onHand = 0;
};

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
            startInFirstMonth();
            tx.commit();
        }
        // The bills take stock below zero in places (quantity()), which the set must allow while
        // they are saved; it then forbids it again as a new set does, and starts in its first
        // month again.
        const QVariant forbidden = m_db.scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = ?"),
                                               {parameterrows::NoNegativeStock});
        setParameter(parameterrows::NoNegativeStock, 0);
        addBills();
        setParameter(parameterrows::NoNegativeStock, forbidden);
        setCurrentPeriod(kFirstDay);
    }

private:
    void setParameter(int row, const QVariant& value)
    {
        m_db.execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = ?"), {value.toString(), row});
    }

    // The set's first and current period: the month of the first bill.
    void startInFirstMonth()
    {
        setParameter(parameterrows::StartYear, kFirstDay.year());
        setParameter(parameterrows::StartPeriod, kFirstDay.month());
        setCurrentPeriod(kFirstDay);
    }

    // Periods are calendar months: the current one is the month of `day`.
    void setCurrentPeriod(QDate day)
    {
        setParameter(parameterrows::CurrentYear, day.year());
        setParameter(parameterrows::CurrentPeriod, day.month());
    }

    // Goods and partners are written as the owner's rows: through the basic-data functions each
    // item pays the function's own checks, about three times a plain insert on a server.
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
        std::uniform_int_distribution<int> cents(50, 50000);
        std::uniform_real_distribution<double> margin(1.1, 1.6);
        QList<qint64> categories;
        for (int c = 0; c < kCategories; ++c)
            categories << addItem(3, 0, QStringLiteral("G%1").arg(c, 2, 10, QLatin1Char('0')), QStringLiteral("类别%1").arg(c), false);
        for (int g = 0; g < m_options.goods; ++g) {
            const QString number = QStringLiteral("G%1-%2").arg(g % kCategories, 2, 10, QLatin1Char('0')).arg(g, 6, 10, QLatin1Char('0'));
            const QString name = QStringLiteral("货品%1").arg(g);
            Goods goods;
            goods.id = addItem(3, categories.at(g % kCategories), number, name, true);
            goods.cost = cents(m_rng) / 100.0;
            goods.sellingPrice = toCents(goods.cost * margin(m_rng));
            const QVariant minQty = m_options.stockLimits ? QVariant(20 + g % 50) : QVariant();
            const QVariant maxQty = m_options.stockLimits ? QVariant(150 + g % 100) : QVariant();
            m_db.execute(QStringLiteral("INSERT INTO icitem (fitemid, fnumber, fname, fmodel, funit, funitid, fInPrice, fOutPrice, "
                                        "fMinQty, fMaxQty) VALUES (?, ?, ?, ?, '个', 2, ?, ?, ?, ?)"),
                         {goods.id, number, name, QStringLiteral("型号%1").arg(g % 97), goods.cost, goods.sellingPrice, minQty, maxQty});
            m_goods.push_back(goods);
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

    // A bill of `kind` dated `date`. Receipts and counts are priced within a fifth of the item's
    // cost, a red receipt sends back part of the item's last receipt at its price, and
    // outbound lines carry the selling price, which a costing run replaces. Quantities are what a
    // clerk could enter (quantity()).
    BillData randomBill(int kind, QDate date)
    {
        std::uniform_int_distribution<int> qty(1, 200);
        BillData bill;
        const qint64 partner = kind == Receipt ? pick(m_suppliers) : kind == Issue ? pick(m_departments) : 0;
        bill.lookupTexts = {QStringLiteral("x"), QString(), QString()};
        bill.lookupIds = {QString::number(partner), QString(), QString()};
        bill.fieldTexts = {QString()};
        bill.date = date;
        bill.red = kind != Count && std::bernoulli_distribution(0.05)(m_rng) && !(kind == Receipt && m_received.empty());
        for (int l = 1; l <= m_options.lines; ++l) {
            Goods& goods = bill.red && kind == Receipt ? sentBack() : m_goods[pick(int(m_goods.size()))];
            double q = kind == Count && qty(m_rng) % 2 ? -qty(m_rng) : qty(m_rng);
            double price = goods.sellingPrice;
            if (bill.red && kind == Receipt) {
                q = std::uniform_int_distribution<int>(1, int(goods.lastQty))(m_rng);
                price = goods.lastPrice;
            } else if (kind != Issue) {
                price = toCents(goods.cost * std::uniform_real_distribution<double>(0.8, 1.2)(m_rng));
            }
            q = quantity(kind, bill.red, goods, q);
            if (kind == Receipt && !bill.red)
                receive(goods, q, price);
            goods.onHand += (kind == Issue ? -q : q) * (bill.red ? -1 : 1);
            BillLine line;
            line.gridRow = l;
            line.cells.insert(1, LineCell{QStringLiteral("c"), QString::number(goods.id), 0});
            line.cells.insert(6, LineCell{QString::number(q), QString(), q});
            line.cells.insert(7, LineCell{QString::number(price, 'f', 2), QString(), price});
            line.cells.insert(8, LineCell{QString::number(q * price, 'f', 2), QString(), q * price});
            bill.lines << line;
        }
        return bill;
    }

    // Goods to send back: one received before, with stock to send back where one is found soon.
    Goods& sentBack()
    {
        Goods* goods = &m_goods[pick(m_received)];
        for (int tries = 1; tries < 3 && goods->onHand < 1; ++tries)
            goods = &m_goods[pick(m_received)];
        return *goods;
    }

    // What a clerk could enter for `wanted` units: a count finds no more missing than the books
    // hold (while stock is owed it finds more), goods are sent back only from stock, and most
    // issues take no more than there is; the rest are entered before the receipts that cover
    // them, so that stock still goes below zero in places.
    double quantity(int kind, bool red, const Goods& goods, double wanted)
    {
        const double held = std::floor(goods.onHand);
        if (kind == Count && wanted < 0 && goods.onHand + wanted < 0)
            return held >= 1 ? -held : -wanted;
        if (kind == Receipt && red)
            return std::max(1.0, std::min(wanted, held));
        if (kind == Issue && !red && goods.onHand < wanted && held >= 1 && std::bernoulli_distribution(0.8)(m_rng))
            return held;
        return wanted;
    }

    void receive(Goods& goods, double qty, double price)
    {
        if (goods.lastPrice == 0)
            m_received.push_back(int(&goods - m_goods.data()));
        goods.lastPrice = price;
        goods.lastQty = qty;
    }

    int pick(int count)
    {
        return std::uniform_int_distribution<int>(0, count - 1)(m_rng);
    }

    int pick(const std::vector<int>& from)
    {
        return from.at(std::size_t(pick(int(from.size()))));
    }

    qint64 pick(const QList<qint64>& from)
    {
        return from.at(pick(int(from.size())));
    }

    // Mostly receipts, then issues, a few counts.
    int randomKind()
    {
        const int roll = std::uniform_int_distribution<int>(0, 99)(m_rng);
        return roll < 55 ? Receipt : roll < 95 ? Issue : Count;
    }

    // Bills are entered in date order, each of a kind drawn at random, so that some goods are
    // issued before the receipts that cover them, and each in the month of its date, the set's
    // current period while it is entered. On a server they are saved through the set's
    // functions, as a clerk's program saves them.
    void addBills()
    {
        std::optional<GeneratedSetLogIn> administrator;
        if (m_db.isServer())
            administrator.emplace(m_db);
        QMap<int, std::shared_ptr<BillSaver>> savers;
        for (int kind : {Receipt, Issue, Count})
            savers.insert(kind, std::make_shared<BillSaver>(m_db, BillLayout::read(m_db, kind)));
        std::vector<int> days(std::size_t(m_options.bills));
        for (int& day : days)
            day = pick(kDays);
        std::sort(days.begin(), days.end());
        QDate month = kFirstDay;
        for (int done = 0; done < m_options.bills;) {
            db::Transaction tx(m_db);
            for (int i = 0; i < kBillsPerTransaction && done < m_options.bills; ++i, ++done) {
                const int kind = randomKind();
                const QDate date = kFirstDay.addDays(days[std::size_t(done)]);
                if (date.month() != month.month() || date.year() != month.year()) {
                    month = date;
                    setCurrentPeriod(month);
                }
                SaveContext context;
                context.kind = kind;
                context.userId = GeneratedSetLogIn::kAdministrator;
                context.year = date.year();
                context.period = date.month();
                context.stockSign = kind == Issue ? -1 : 1;
                const SaveResult saved = savers[kind]->insertBill(randomBill(kind, date), context);
                if (!saved.saved())
                    throw std::runtime_error("账套没有保存生成的单据："
                                             + (saved.refusal ? saved.refusal->text : saved.unsettled->why).toStdString());
            }
            tx.commit();
        }
    }

    db::Connection& m_db;
    GenerateOptions m_options;
    std::mt19937 m_rng;
    qint64 m_nextId = 0;
    std::vector<Goods> m_goods;
    std::vector<int> m_received;   // the goods received so far, by index
    QList<qint64> m_suppliers, m_departments;
};

// Makes way for a new set named `setName`: removes the file (a file that stays is refused by
// the build), or empties the server database.
bool clear(const QString& setName, QString* error)
{
    if (!db::SetName::isServer(setName)) {
        QFile::remove(setName);
        return true;
    }
    const db::ConnectionPtr connection = db::Connection::open(setName, error, db::Connection::OpenMode::CreateIfMissing);
    if (!connection)
        return false;
    db::Transaction tx(*connection);
    schema::emptyServerSet(*connection);
    tx.commit();
    return true;
}

} // namespace

void AccountSetGenerator::fill(db::Connection& connection, const GenerateOptions& options)
{
    Generator(connection, options).run();
}

bool AccountSetGenerator::generate(const QString& setName, const GenerateOptions& options, QString* error)
{
    try {
        if (!clear(setName, error) || !schema::buildAccountSet(setName, error))
            return false;
        const db::ConnectionPtr connection = db::Connection::open(setName, error);
        if (!connection)
            return false;
        // As 新建账套 does: the clerks log in to the set as soon as it is made, not after the
        // owner's first log-in.
        db::ServerRoles::letClerksIn(*connection);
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
