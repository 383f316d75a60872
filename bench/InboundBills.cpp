/*
 * Makes random inbound bills and saves them the way the bill editor does. goodsOf supplies the ids
 * from which random builds its bills, and save turns each into a BillData and hands it to
 * BillSaver. The constructor publishes a session naming the set, and the other members reach the
 * set through that global session, so publishing another one redirects them.
 */
#include "InboundBills.h"

#include "app/login/AccountSetUpgrade.h"
#include "bench/gen/GeneratedSetLogIn.h"
#include "billframe/store/BillData.h"
#include "common/Session.h"
#include "common/mdlMain.h"

#include <random>
#include <stdexcept>

QList<qint64> InboundBills::goodsOf(const QString& setName)
{
    const db::ConnectionPtr connection = db::Connection::open(setName);
    QList<qint64> goods;
    // The order matters: random picks goods by position, so a fixed order lets the same seed pick
    // the same goods.
    const db::Recordset rs = connection->query(QStringLiteral("SELECT fitemid FROM icitem ORDER BY fitemid"));
    for (const QVariantList& row : rs.rows())
        goods << row.at(0).toLongLong();
    return goods;
}

QList<InboundBills::Bill> InboundBills::random(const QList<qint64>& goods, int count, unsigned seed)
{
    std::mt19937 rng(seed);
    // The goods must not be empty, or the range would run from 0 to -1. Prices are drawn in whole
    // cents, 1 to 20000, which gives 0.01 to 200.00.
    std::uniform_int_distribution<int> pick(0, int(goods.size()) - 1), qty(1, 200), cents(1, 20000);
    QList<Bill> bills;
    for (int b = 0; b < count; ++b) {
        Bill lines;
        for (int l = 0; l < Lines; ++l)
            lines << Line{goods.at(pick(rng)), double(qty(rng)), cents(rng) / 100.0};
        bills << lines;
    }
    return bills;
}

BillData InboundBills::billData(const Bill& lines)
{
    BillData bill;
    bill.lookupTexts = {QStringLiteral("x"), QString()};
    bill.lookupIds = {QStringLiteral("43"), QString()};
    bill.fieldTexts = {QString()};
    // The date has to agree with the year 2024 and period 6 that the constructor puts into
    // m_context.
    bill.date = QDate(2024, 6, 3);
    int row = 0;
    for (const Line& l : lines) {
        BillLine line;
        line.gridRow = ++row;
        line.cells.insert(1, LineCell{QStringLiteral("c"), QString::number(l.item), 0});
        line.cells.insert(6, LineCell{QString::number(l.qty, 'f', 2), QString(), l.qty});
        line.cells.insert(7, LineCell{QString::number(l.price, 'f', 2), QString(), l.price});
        // Cells carry both the text and the number: 3 pieces at 12.34 give "37.02", while the
        // number stays unrounded.
        line.cells.insert(8, LineCell{QString::number(l.qty * l.price, 'f', 2), QString(), l.qty * l.price});
        bill.lines << line;
    }
    return bill;
}

InboundBills::InboundBills(const QString& setName)
{
    Session s;
    s.connection.filePath = setName;
    // Has to come before the DbScope, which is given no set name.
    publishSession(s);
    // The session's connection, kept for the saves as a logged-in program keeps it.
    const mdlMain::DbScope scope(false);
    if (!scope)
        throw std::runtime_error("cannot open the set");
    m_layout = BillLayout::read(*scope, 1);
    m_context.kind = 1;
    m_context.userId = 1;
    m_context.year = 2024;
    m_context.period = 6;
    m_context.stockSign = 1;
}

void InboundBills::save(const Bill& lines)
{
    // As the editor saves: the set reached through the session, the save confirmed as it is there.
    const mdlMain::DbScope scope(false);
    if (!scope)
        throw std::runtime_error("cannot open the set");
    BillSaver saver(*scope, m_layout);
    const BillData bill = billData(lines);
    // The save uses the context passed in by confirmed, not m_context itself.
    const SaveResult result = BillSaver::confirmed([&](const SaveContext& c) { return saver.insertBill(bill, c); }, m_context);
    // A refusal ends the run, so a bill that was not stored is never timed as saved.
    if (!result.saved())
        throw std::runtime_error("a bill was refused: " + result.refusal->text.toStdString());
}

// The key matters only for a server set; a set in a file goes through the upgrade step instead.
void InboundBills::logIn(const QByteArray& key)
{
    const mdlMain::DbScope scope(false);
    if (!scope)
        throw std::runtime_error("cannot open the set");
    if (scope->isServer())
        GeneratedSetLogIn::logIn(*scope, key);
    else
        AccountSetUpgrade::run(*scope);
}

QString InboundBills::nextNumber()
{
    const mdlMain::DbScope scope(false);
    if (!scope)
        throw std::runtime_error("cannot open the set");
    // Needs its name: an unnamed object would be gone before getBillNo runs.
    const db::ShortWait moment(*scope);
    QString serial;
    // The empty bill serves only to supply the date that saved bills carry.
    const QString number = billnumbering::getBillNo(*scope, m_context.kind, billData({}).date, 0, false, serial);
    if (number.isEmpty())
        throw std::runtime_error("no number for the next bill");
    return number;
}
