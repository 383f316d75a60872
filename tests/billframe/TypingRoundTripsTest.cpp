// Lines typed into the editor on a server set, counted on the wire: the clerk waits for the
// server once a line, when the goods code is looked up, and keys typed before a list could be
// shown cost no list of their own; a list is fetched while the keys go on.
#include "billframe/editor/HeadLookup.h"
#include "tests/billframe/RelayedBillFixture.h"
#include "platform/ui/input/ListPopup.h"
#include "platform/ui/input/SearchCombo.h"

#include <QLineEdit>

#include <QTest>

namespace {

constexpr int Code = 1, Name = 2, Qty = 6, Price = 7, Amount = 8;
// The connection the editor's window works on: the first one made through the relay.
constexpr int WindowConnection = 0;

using TypingRoundTripsTest = RelayedBillFixture;

TEST_F(TypingRoundTripsTest, ATypedLineWaitsForTheServerOnce)
{
    frmMainBill editor(state);
    showEditor(editor);
    editor.headLookup(1)->setEntry(QStringLiteral("43"), QStringLiteral("01"), QStringLiteral("深圳华强电子有限公司"));
    // "101" is no code: the list for it puts in the first code that holds it, as it always has.
    const QStringList typed = {QStringLiteral("0101"), QStringLiteral("0102"), QStringLiteral("101")};
    const QStringList taken = {QStringLiteral("0101"), QStringLiteral("0102"), QStringLiteral("0101")};
    const long before = clerk->relay().roundTrips();
    for (int row = 1; row <= typed.size(); ++row) {
        typeInCell(editor, row, Code, typed.at(row - 1));
        typeInCell(editor, row, Qty, QString::number(row * 2));
        typeInCell(editor, row, Price, QStringLiteral("1.5"));
    }
    const long roundTrips = clerk->relay().roundTrips() - before;
    EXPECT_GE(roundTrips, typed.size());
    EXPECT_LE(roundTrips, typed.size() + 1);
    for (int row = 1; row <= typed.size(); ++row) {
        EXPECT_EQ(editor.fps1->text(row, Code), taken.at(row - 1)) << row;
        EXPECT_FALSE(editor.fps1->text(row, Name).isEmpty()) << row;
        EXPECT_EQ(editor.fps1->number(row, Amount), row * 2 * 1.5) << row;
    }
    EXPECT_EQ(editor.fps1->text(1, Name), QStringLiteral("贴片电阻"));
}

// A delivery scanned line after line, a barcode and Enter at a scanner's speed: each scan waits
// for the server once, the barcode looked up in the exchange that looks the code up.
TEST_F(TypingRoundTripsTest, AScannedLineWaitsForTheServerOnce)
{
    db().execute(QStringLiteral("UPDATE icitem SET fbarcode = '6901234567892' WHERE fnumber = '0101'"));
    db().execute(QStringLiteral("UPDATE icitem SET fbarcode = 'SHOP-14' WHERE fnumber = '0102'"));
    setSession([](Session& s) { s.gDefaultStockId = 52; });
    frmMainBill editor(state);
    showEditor(editor);
    ASSERT_TRUE(editor.fps1->setActiveCell(1, Code));
    const QStringList scans = {QStringLiteral("6901234567892"), QStringLiteral("SHOP-14"), QStringLiteral("SHOP-14")};
    const long before = clerk->relay().roundTrips();
    for (const QString& barcode : scans) {
        QTest::keyClicks(editor.fps1->view(), barcode);
        QTest::keyClick(editor.fps1->view(), Qt::Key_Return);
    }
    EXPECT_EQ(clerk->relay().roundTrips() - before, scans.size());
    EXPECT_EQ(editor.fps1->text(1, Code), QStringLiteral("0101"));
    EXPECT_EQ(editor.fps1->text(2, Code), QStringLiteral("0102"));
    EXPECT_EQ(editor.fps1->number(2, Qty), 2);
    EXPECT_EQ(editor.fps1->activeRow(), 3);
}

// A person types ten codes at eight keys a second: the window's connection says nothing while
// the keys come, the lists come on a connection of their own and show once they match what is
// typed, and leaving each cell looks its code up in the one exchange it always took.
TEST_F(TypingRoundTripsTest, KeysTypedAtAPersonsPaceWaitForNoList)
{
    frmMainBill editor(state);
    showEditor(editor);
    editor.headLookup(1)->setEntry(QStringLiteral("43"), QStringLiteral("01"), QStringLiteral("深圳华强电子有限公司"));
    const QStringList codes = db().texts(QStringLiteral("SELECT fnumber FROM icitem ORDER BY fnumber LIMIT 3"));
    ASSERT_EQ(codes.size(), 3);
    constexpr int Lines = 10;
    // The supplier is checked as the focus leaves the head for the lines.
    editor.fps1->view()->setFocus();
    QTest::qWait(50);
    int windowWaits = 0, listsShown = 0;
    for (int row = 1; row <= Lines; ++row) {
        const QString code = codes.at(row % codes.size());
        ASSERT_TRUE(editor.fps1->setActiveCell(row, Code));
        const int before = clerk->relay().roundTripsOn(WindowConnection);
        for (const QChar key : code) {
            QTest::keyClicks(editor.fps1->view(), QString(key));
            QTest::qWait(125);
        }
        windowWaits += clerk->relay().roundTripsOn(WindowConnection) - before;
        // The last key's list comes while the person reaches for Enter.
        if (QTest::qWaitFor([&] { return editor.cmbEntry->isVisible() && editor.cmbEntry->cell(0, 0) == code; }, 5000))
            ++listsShown;
        const int leaving = clerk->relay().roundTripsOn(WindowConnection);
        QTest::keyClick(editor.fps1->view(), Qt::Key_Return);
        EXPECT_EQ(clerk->relay().roundTripsOn(WindowConnection) - leaving, 1) << row;
        EXPECT_EQ(editor.fps1->text(row, Code), code) << row;
        EXPECT_FALSE(editor.fps1->text(row, Name).isEmpty()) << row;
    }
    EXPECT_EQ(windowWaits, 0);
    EXPECT_EQ(listsShown, Lines);
}

// A supplier's code typed into the head at a person's pace: the window's connection says
// nothing while the keys come, the list of the suppliers that match comes on a connection of
// its own once it matches what is typed, and leaving the box checks the code in one exchange.
TEST_F(TypingRoundTripsTest, AHeadBoxTypedAtAPersonsPaceWaitsForNoList)
{
    frmMainBill editor(state);
    showEditor(editor);
    ui::SearchCombo* supplier = editor.headLookup(1)->box();
    supplier->lineEdit()->setFocus();
    QTest::qWait(50);
    const QString code = QStringLiteral("01");
    const int before = clerk->relay().roundTripsOn(WindowConnection);
    for (const QChar key : code) {
        QTest::keyClicks(supplier->lineEdit(), QString(key));
        QTest::qWait(125);
    }
    EXPECT_EQ(clerk->relay().roundTripsOn(WindowConnection) - before, 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return supplier->isOpen() && supplier->rowCount() > 0 && supplier->cell(0, 0) == code; }, 5000));
    EXPECT_EQ(supplier->cell(0, 1), code);
    const int leaving = clerk->relay().roundTripsOn(WindowConnection);
    QTest::keyClick(supplier->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(clerk->relay().roundTripsOn(WindowConnection) - leaving, 1);
    EXPECT_EQ(editor.headLookup(1)->entryNumber(), code);
    EXPECT_EQ(editor.headLookup(1)->entryName(), QStringLiteral("深圳华强电子有限公司"));
}

} // namespace
