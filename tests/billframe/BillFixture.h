#pragma once

#include "billframe/store/BillData.h"
#include "billframe/store/BillLayout.h"
#include "billframe/BillModuleState.h"
#include "billframe/store/SaveContext.h"
#include "billframe/store/StockPosting.h"
#include "billframe/editor/frmMainBill.h"
#include "common/ParameterRows.h"
#include "common/Session.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "tests/billframe/EditorTyping.h"
#include "tests/support/BookTwins.h"
#include "tests/support/LoggedInFixture.h"
#include "tests/support/StockLevelPrinter.h"

#include <QTest>

// An account set with the session logged in to it as the administrator, and the inbound
// module's state started on it.
class BillFixture : public testing_support::LoggedInFixture {
protected:
    static BillProfile inboundProfile()
    {
        return BillProfile{.kind = 1};
    }

    void adjustSession(Session& s) override
    {
        s.gCurrentYear = 2024;
        s.gCurrentPeriod = 5;
    }

    void SetUp() override
    {
        LoggedInFixture::SetUp();
        state.start();
        startFromRebuiltStock();
    }

    // The template's own stock is checked where the template is built; the saves here start
    // from a stock that agrees with the bills, so any difference afterwards is theirs.
    void startFromRebuiltStock() { startFromRebuiltStock(db()); }
    static void startFromRebuiltStock(db::Connection& c)
    {
        c.execute(QStringLiteral("DELETE FROM tblTimeStock"));
        const QMap<qint64, StockPosting::Level> rebuilt = StockPosting::rebuild(c);
        for (auto it = rebuilt.cbegin(); it != rebuilt.cend(); ++it)
            c.execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (?, ?, ?)"), {it.key(), it->qty, it->amount});
    }

    // The set the program works on and, on a server, its twin in a file, both from the rebuilt
    // stock and allowing stock below zero, as context() does: a server's functions go by the set.
    std::unique_ptr<testing_support::BookTwins> bookTwins()
    {
        auto twins = std::make_unique<testing_support::BookTwins>(program(), folder(), onServer());
        for (db::Connection* c : twins->sets().mid(1))
            startFromRebuiltStock(*c);
        for (db::Connection* c : QList<db::Connection*>{&db()} + twins->sets().mid(1))
            c->execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '0' WHERE ftypeid = ?"), {parameterrows::NoNegativeStock});
        return twins;
    }
    // What a save came to, to compare the twins' saves by: its bill's id and numbers, or why not.
    static QString outcomeOf(const SaveResult& r)
    {
        if (r.refusal)
            return QStringLiteral("refused: ") + r.refusal->text;
        return QStringLiteral("saved %1 %2 %3").arg(r.billId).arg(r.serial, r.billNo);
    }
    // Each of the twins keeps the stock its bills rebuild to, and the two hold the same books.
    static void expectStockAndTwinsAgree(const testing_support::BookTwins& twins, int step)
    {
        for (db::Connection* c : twins.sets())
            ASSERT_EQ(StockPosting::current(*c), StockPosting::rebuild(*c)) << "step " << step;
        const QStringList differences = twins.differences();
        ASSERT_TRUE(differences.isEmpty()) << "step " << step << ": " << differences.join(QLatin1Char('\n')).toStdString();
    }

    void setSession(const std::function<void(Session&)>& change)
    {
        Session s = session();
        change(s);
        publish(s);
        state.start();
    }

    BillLayout layout() { return BillLayout::read(db(), 1); }

    QString storedBillNo(qint64 billId)
    {
        return db().scalar(QStringLiteral("SELECT fbillno FROM icstockbill WHERE finterid = ?"), {billId}).toString();
    }

    // The columns of the kind's layout whose widths were set in the layout designer.
    QList<int> widthsChosen(int kind)
    {
        QList<int> cols;
        for (const BillColumn& c : BillLayout::read(db(), kind).columns)
            if (c.widthChosen)
                cols << c.col;
        return cols;
    }

    SaveContext context() const
    {
        SaveContext c;
        c.kind = 1;
        c.userId = 1;
        c.year = 2024;
        c.period = 5;
        return c;
    }

    // A bill of the template's inbound layout: supplier, warehouse, note in the head; code,
    // batch, quantity, price, amount and memo stored per line.
    struct Line {
        qint64 itemId;
        double qty;
        double price;
        int entryId = 0;
    };
    static BillData bill(const QList<Line>& lines, bool red = false, const QString& supplierId = QStringLiteral("43"))
    {
        BillData b;
        b.lookupTexts = {QStringLiteral("供应商"), QString()};
        b.lookupIds = {supplierId, QString()};
        b.fieldTexts = {QStringLiteral("备注")};
        b.date = QDate(2024, 5, 14);
        b.red = red;
        int row = 0;
        for (const Line& l : lines) {
            BillLine line;
            line.gridRow = ++row;
            line.entryId = l.entryId;
            line.cells.insert(1, LineCell{QStringLiteral("code"), QString::number(l.itemId), 0});
            line.cells.insert(6, LineCell{QString::number(l.qty, 'f', 2), QString(), l.qty});
            line.cells.insert(7, LineCell{QString::number(l.price, 'f', 2), QString(), l.price});
            const double amount = l.qty * l.price;
            line.cells.insert(8, LineCell{QString::number(amount, 'f', 2), QString(), amount});
            b.lines << line;
        }
        return b;
    }

    static void showEditor(frmMainBill& editor) { editortyping::showEditor(editor); }
    static void typeInCell(frmMainBill& editor, int row, int col, const QString& text)
    {
        editortyping::typeInCell(editor, row, col, text);
    }
    static void typeBill(frmMainBill& editor) { editortyping::typeBill(editor); }
    static void expectKept(frmMainBill& editor, const QString& number) { editortyping::expectKept(editor, number); }

    BillModuleState state{inboundProfile()};
};
