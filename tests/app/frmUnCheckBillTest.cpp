#include "app/stockbooks/frmUnCheckBill.h"
#include "common/Session.h"
#include "platform/ui/FlexGrid.h"
#include "tests/app/MainWindowFixture.h"

#include <QApplication>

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

TEST_F(frmUnCheckBillTest, TheHeaderRowAndAnEmptyListOpenNothing)
{
    frmUnCheckBill w;
    w.fill({});
    EXPECT_EQ(w.takeCurrentBill(), 0);
    w.showCurrentBill();
    EXPECT_TRUE(prompts.messages().isEmpty());
}

} // namespace
