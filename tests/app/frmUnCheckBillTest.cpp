#include "app/stockbooks/frmUnCheckBill.h"
#include "common/Session.h"
#include "platform/ui/FlexGrid.h"
#include "tests/app/MainWindowFixture.h"

#include <QApplication>
#include <QLocale>

namespace {

class frmUnCheckBillTest : public MainWindowFixture {
protected:
    frmUnCheckBill* listWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* list = qobject_cast<frmUnCheckBill*>(w); list && list->isVisible())
                return list;
        return nullptr;
    }
    QList<qint64> listedIds(frmUnCheckBill& w)
    {
        QList<qint64> ids;
        for (int row = 1; row < w.vsf1->rowCount(); ++row)
            ids << w.vsf1->text(row, 0).toLongLong();
        return ids;
    }
};

// The session's period, not the computer's month; cancelled, checked and kind-0 bills stay out.
TEST_F(frmUnCheckBillTest, ListsThePeriodsOpenBillsOnceHoweverOftenItRuns)
{
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 1, fdate = '2024-04-30'"));
    const QList<qint64> ids = {db().scalar(QStringLiteral("SELECT min(finterid) FROM icstockbill")).toLongLong(),
                               db().scalar(QStringLiteral("SELECT max(finterid) FROM icstockbill")).toLongLong()};
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 0, fdate = '2024-05-31' WHERE finterid IN (?, ?)"), {ids.at(0), ids.at(1)});
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 0, fcancellation = 1, fdate = '2024-05-02' "
                                "WHERE finterid = (SELECT min(finterid) + 1 FROM icstockbill)"));
    for (int run = 0; run < 2; ++run) {
        mainWindow().run(QStringLiteral("MenuUnCheckBill"));
        frmUnCheckBill* w = listWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(listedIds(*w), ids) << "run " << run;
        EXPECT_EQ(w->takeCurrentBill(), ids.at(1));
    }
    listWindow()->close();
    flushDeletes();
}

// Dates read as everywhere else in the program, whatever the engine hands back and whatever
// the computer's locale; a value that is no date stands as stored.
TEST_F(frmUnCheckBillTest, DatesShowAsYearMonthDay)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    frmUnCheckBill w;
    w.fill({{1, QStringLiteral("QTRK001"), QStringLiteral("2026-12-15"), 7, QStringLiteral("其他入库单")},
            {2, QStringLiteral("XSCK001"), QStringLiteral("2026-01-05T00:00:00"), 4, QStringLiteral("销售出库单")},
            {3, QStringLiteral("XSCK002"), QStringLiteral("未填"), 4, QStringLiteral("销售出库单")}});
    QLocale::setDefault(before);
    EXPECT_EQ(w.vsf1->text(1, 5), QStringLiteral("2026-12-15"));
    EXPECT_EQ(w.vsf1->text(2, 5), QStringLiteral("2026-01-05"));
    EXPECT_EQ(w.vsf1->text(3, 5), QStringLiteral("未填"));
}

TEST_F(frmUnCheckBillTest, TheHeaderRowAndAnEmptyListOpenNothing)
{
    frmUnCheckBill w;
    w.fill({});
    EXPECT_EQ(w.takeCurrentBill(), 0);
    w.showCurrentBill();
    EXPECT_TRUE(prompts.messages().isEmpty());
}

} // namespace
