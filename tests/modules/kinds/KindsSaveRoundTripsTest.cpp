// A sale and a transfer saved from their editors on a server set, counted on the wire as a clerk
// far from the server, logged in through the set's functions: with the stock kept per warehouse,
// whether negative stock is forbidden or asked about, the save still goes in two exchanges at
// most; one that takes stock below zero where that is allowed still asks first.
#include "billframe/editor/HeadLookup.h"
#include "common/ParameterRows.h"
#include "common/stockbooks/WarehouseStock.h"
#include "modules/kinds/KindsModule.h"
#include "modules/kinds/clsKinds.h"
#include "tests/billframe/RelayedBillFixture.h"
#include "tests/billframe/TwoWarehouses.h"

namespace {

constexpr int Code = 1, Qty = 6;
constexpr qint64 X = 70, A = 4001, B = 4002;
constexpr int Sale = 4, Transfer = 9;

class KindsSaveRoundTripsTest : public RelayedBillFixture {
protected:
    void adjustSession(Session& s) override
    {
        RelayedBillFixture::adjustSession(s);
        s.gDefaultStockId = A;
    }

    void SetUp() override
    {
        RelayedBillFixture::SetUp();
        if (IsSkipped())
            return;
        openTwoWarehouses(db(), X, A, B);
        setParameter(parameterrows::DefaultWarehouse, QString::number(A));
        logInThroughFunctions();
    }

    // The set's parameter row `row`, which the set's functions go by as the session does.
    void setParameter(int row, const QString& value)
    {
        db().execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = ?"), {row});
        db().execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fvalue) VALUES (?, ?)"), {row, value});
    }

    // A new bill of `kind` typed in its editor: `qty` of X from A (to B for a transfer), the
    // sale to the set's first customer.
    void typeBill(frmMainBill& editor, int kind, const QString& qty)
    {
        showEditor(editor);
        const qint64 customer = db().scalar(QStringLiteral("SELECT min(fitemid) FROM tblOrganization")).toLongLong();
        if (kind == Sale) {
            editor.headLookup(1)->setEntry(QString::number(customer), QStringLiteral("01"), QStringLiteral("客户"));
            editor.headLookup(2)->setEntry(QString::number(A), QStringLiteral("A"), QStringLiteral("甲仓"));
        } else {
            editor.headLookup(1)->setEntry(QString::number(A), QStringLiteral("A"), QStringLiteral("甲仓"));
            editor.headLookup(2)->setEntry(QString::number(B), QStringLiteral("B"), QStringLiteral("乙仓"));
        }
        typeInCell(editor, 1, Code, QStringLiteral("0901"));
        typeInCell(editor, 1, Qty, qty);
    }

    // The round trips of saving a new bill of `kind` of 1 of X.
    long saveCounted(int kind)
    {
        frmMainBill editor(kindsmodule::state(kind));
        typeBill(editor, kind, QStringLiteral("1"));
        const long before = clerk->relay().roundTrips();
        editor.MenuSave_Click();
        const long trips = clerk->relay().roundTrips() - before;
        EXPECT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
        editor.close();
        return trips;
    }
};

TEST_F(KindsSaveRoundTripsTest, ASaleAndATransferGoInTwoExchanges)
{
    const struct {
        int kind;
        int negativeStock;   // 1 forbidden, 0 allowed after a question
    } cases[] = {{Sale, 1}, {Sale, 0}, {Transfer, 1}, {Transfer, 0}};
    for (const auto& c : cases) {
        setSession([&](Session& s) { s.gYXFKC = c.negativeStock; });
        setParameter(parameterrows::NoNegativeStock, QString::number(c.negativeStock));
        clsKinds refresh;
        saveCounted(c.kind);   // the first save prepares its statements
        EXPECT_LE(saveCounted(c.kind), 2) << "kind " << c.kind << ", negative stock " << c.negativeStock;
    }
    // Four sales of 1 from A, four transfers of 1 to B: A holds 2 of its 10, B 4.
    WarehouseStock::Quantities all = WarehouseStock::current(db());
    EXPECT_DOUBLE_EQ(all.value({X, A}), 2);
    EXPECT_DOUBLE_EQ(all.value({X, B}), 4);

    // Where negative stock is allowed, a sale of 12 that takes A below zero still asks first,
    // and 继续 saves it: A stands at -10.
    int asked = 0;
    prompts.onDialog(QStringLiteral("frmTip"), [&](QDialog&) {
        ++asked;
        return int(QDialog::Accepted);
    });
    frmMainBill editor(kindsmodule::state(Sale));
    typeBill(editor, Sale, QStringLiteral("12"));
    editor.MenuSave_Click();
    EXPECT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
    EXPECT_EQ(asked, 1);
    all = WarehouseStock::current(db());
    EXPECT_DOUBLE_EQ(all.value({X, A}), -10);
    editor.close();
}

} // namespace
