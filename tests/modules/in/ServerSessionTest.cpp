// An operator's session on a server set, counted on the wire: the log-in, the main window, the
// inbound editor and its saves all work over the connection the program keeps, a save sends
// its statements in two exchanges, and opening the inbound journal in a few.
#include "app/login/Startup.h"
#include "app/login/frmLogin.h"
#include "app/mainwindow/HomePage.h"
#include "app/mainwindow/LaunchLabel.h"
#include "app/mainwindow/frmMain.h"
#include "app/mainwindow/mdiMain.h"
#include "billframe/editor/HeadLookup.h"
#include "billframe/editor/frmMainBill.h"
#include "common/PasswordHash.h"
#include "common/Session.h"
#include "modules/report/inoutbalance/ItemInOutDateFind.h"
#include "platform/db/SetMark.h"
#include "platform/ui/input/DatePicker.h"
#include "tests/billframe/EditorTyping.h"
#include "tests/billframe/JournalDriving.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/RelayedClerk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace {

constexpr int Code = 1, Qty = 6, Price = 7;
const QString kAdminPassword = QStringLiteral("pw");

class ServerSessionTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "counts the exchanges with a server";
        clerk = std::make_unique<testing_support::RelayedClerk>(setPath());
        // A server set lets no one in with no password.
        db().execute(QStringLiteral("UPDATE tblUser SET fpassword = ? WHERE fusername = '管理员'"), {password::hash(kAdminPassword)});
        Session start;
        start.gAppPath = folder();
        publishSession(start);
        // The main window finds the inbound and report modules in the program folder.
        for (const QString library : {QStringLiteral("libPelvanIn.so"), QStringLiteral("libPelvanReport.so")})
            ASSERT_TRUE(QFile::link(QCoreApplication::applicationDirPath() + u'/' + library, QDir(folder()).filePath(library)));
    }

    void TearDown() override
    {
        delete mdlMain::mainFrame();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mdlMain::endSession();
        publishSession(Session());
        clerk.reset();
        AccountSetFixture::TearDown();
    }

    // The log-in window and the main frame, as the program starts them.
    void logIn()
    {
        prompts.onDialog(QStringLiteral("frmLogin"), [&](QDialog& d) {
            auto& form = static_cast<frmLogin&>(d);
            form.txt(0)->setText(clerk->set());
            form.txt(1)->setText(QStringLiteral("管理员"));
            form.txt(2)->setText(kAdminPassword);
            form.cmdXPOK_Click();
            return form.result();
        });
        prompts.onDialog(QStringLiteral("frmNotice"), [](QDialog&) { return int(QDialog::Accepted); });
        mdlMain::changeOperator(false);
        ASSERT_NE(mdlMain::mainFrame(), nullptr) << prompts.messages().join(u'|').toStdString();
    }

    // Opens the inbound editor from the home page and hands it to `work`.
    void inInboundEditor(const std::function<void(frmMainBill&)>& work)
    {
        prompts.onDialog(QStringLiteral("frmMainBill"), [&](QDialog& d) {
            auto& editor = static_cast<frmMainBill&>(d);
            editortyping::showEditor(editor);
            work(editor);
            return int(QDialog::Accepted);
        });
        auto* label = mdlMain::mainFrame()->mainWindow()->homePage()->findChild<LaunchLabel*>(QStringLiteral("lbl_1"));
        ASSERT_NE(label, nullptr);
        label->click();
    }

    static void fill(frmMainBill& editor, const QStringList& codes)
    {
        editor.headLookup(1)->setEntry(QStringLiteral("43"), QStringLiteral("01"), QStringLiteral("深圳华强电子有限公司"));
        for (int row = 1; row <= codes.size(); ++row) {
            editortyping::typeInCell(editor, row, Code, codes.at(row - 1));
            editortyping::typeInCell(editor, row, Qty, QString::number(row));
            editortyping::typeInCell(editor, row, Price, QStringLiteral("1.5"));
        }
    }

    // Queries the inbound bills of this month from the home page's 查询入库单; returns the
    // journal's rows (its 合计 row among them) and the round trips from the click to its close.
    std::pair<int, int> openJournal()
    {
        journaldriving::answerQuery(prompts, QDate::currentDate().addDays(1 - QDate::currentDate().day()),
                                    QDate::currentDate());
        int rows = -1;
        prompts.onDialog(QStringLiteral("frmMainBillResult"), [&rows](QDialog& d) {
            auto& journal = static_cast<frmMainBillResult&>(d);
            journal.show();
            rows = journal.vsf1->rowCount() - journal.vsf1->fixedRows();
            return int(QDialog::Rejected);
        });
        auto* label = mdlMain::mainFrame()->mainWindow()->homePage()->findChild<LaunchLabel*>(QStringLiteral("lblFind_0"));
        if (!label)
            return {-1, -1};
        const int before = clerk->relay().roundTrips();
        label->click();
        return {rows, clerk->relay().roundTrips() - before};
    }

    qint64 bills() { return db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(); }

    // The clerk's windows as the main window opens them, each closed once shown.
    struct Opening {
        const char* name;
        void (ServerSessionTest::*open)();
    };
    static const Opening kOpenings[3];

    // Runs `opening` and gives the round trips from its start until its window showed; -1 when
    // none did.
    int roundTripsUntilShown(const Opening& opening)
    {
        m_before = clerk->relay().roundTrips();
        m_shown = -1;
        (this->*opening.open)();
        return m_shown;
    }

    void seen() { m_shown = clerk->relay().roundTrips() - m_before; }

    void click(const QString& label)
    {
        auto* l = mdlMain::mainFrame()->mainWindow()->homePage()->findChild<LaunchLabel*>(label);
        ASSERT_NE(l, nullptr) << label.toStdString();
        l->click();
    }

    void openEditor()
    {
        prompts.onDialog(QStringLiteral("frmMainBill"), [this](QDialog& d) {
            editortyping::showEditor(static_cast<frmMainBill&>(d));
            seen();
            return int(QDialog::Rejected);
        });
        click(QStringLiteral("lbl_1"));
    }

    void openInboundJournal()
    {
        journaldriving::answerQuery(prompts, QDate(2000, 1, 1), QDate(2099, 12, 31));
        prompts.onDialog(QStringLiteral("frmMainBillResult"), [this](QDialog& d) {
            d.show();
            seen();
            return int(QDialog::Rejected);
        });
        click(QStringLiteral("lblFind_0"));
    }

    void openInOutSummary()
    {
        prompts.onDialog(QStringLiteral("ItemInOutDateFind"), [](QDialog& d) {
            auto& find = static_cast<ItemInOutDateFind&>(d);
            find.DTPicker1->setDate(QDate::currentDate().addDays(1 - QDate::currentDate().day()));
            find.DTPicker2->setDate(QDate::currentDate());
            find.cmdXPOK_Click();
            return d.result();
        });
        mdlMain::mainFrame()->mainWindow()->run(QStringLiteral("MenuInOutSumReport"));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("ItemInOutDateResult")) {
                seen();
                w->close();
            }
    }

    std::unique_ptr<testing_support::RelayedClerk> clerk;
    int m_before = 0;
    int m_shown = -1;
};

// The claim's connection and one for the work: nothing more is opened after the log-in, however
// many windows and saves follow.
TEST_F(ServerSessionTest, TheSessionOpensNoConnectionAfterItsLogIn)
{
    logIn();
    const int atLogIn = clerk->relay().connections();
    EXPECT_EQ(atLogIn, 2);
    const qint64 before = bills();
    inInboundEditor([&](frmMainBill& editor) {
        fill(editor, {QStringLiteral("0101"), QStringLiteral("0201")});
        editor.MenuSave_Click();
        EXPECT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
        editor.MenuCopy_Click();
        editor.MenuSave_Click();
        EXPECT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
    });
    EXPECT_EQ(bills(), before + 2);
    EXPECT_EQ(clerk->relay().connections(), atLogIn);
}

// A new ten-line bill, saved from the editor once the editor has saved one already: the save
// reads what it needs in one exchange and sends everything else, its commit included, in one
// more.
TEST_F(ServerSessionTest, ATenLineBillIsSavedInTwoRoundTrips)
{
    logIn();
    const QStringList codes = {QStringLiteral("0101"), QStringLiteral("0102"), QStringLiteral("0103"), QStringLiteral("0104"),
                               QStringLiteral("0105"), QStringLiteral("0106"), QStringLiteral("0107"), QStringLiteral("0108"),
                               QStringLiteral("0201"), QStringLiteral("0202")};
    int roundTrips = -1;
    inInboundEditor([&](frmMainBill& editor) {
        fill(editor, codes);
        editor.MenuSave_Click();
        ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
        editor.MenuCopy_Click();
        const int before = clerk->relay().roundTrips();
        editor.MenuSave_Click();
        roundTrips = clerk->relay().roundTrips() - before;
        EXPECT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
    });
    EXPECT_GT(roundTrips, 0);
    EXPECT_LE(roundTrips, 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbillentry WHERE finterid = (SELECT max(finterid) FROM icstockbill)"))
                  .toInt(),
              10);
}

// The query dialog and the journal read their setup together, the bills in one answer, and
// the column widths left at the close go back in one exchange: a handful of round trips in
// all, not one a statement and one a column.
TEST_F(ServerSessionTest, TheInboundJournalOpensInAFewRoundTrips)
{
    logIn();
    inInboundEditor([&](frmMainBill& editor) {
        fill(editor, {QStringLiteral("0101"), QStringLiteral("0201")});
        editor.MenuSave_Click();
        EXPECT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
    });
    // The first opening records the preset widths; the next one is the journal as a clerk meets it.
    openJournal();
    const auto [rows, roundTrips] = openJournal();
    // At least the new bill's two lines and the 合计 row.
    EXPECT_GE(rows, 3) << prompts.messages().join(u'|').toStdString();
    EXPECT_GT(roundTrips, 0);
    EXPECT_LE(roundTrips, 8) << roundTrips;
    EXPECT_TRUE(prompts.unexpected().isEmpty()) << prompts.unexpected().join(u'|').toStdString();
}

const ServerSessionTest::Opening ServerSessionTest::kOpenings[3] = {
    {"the inbound editor", &ServerSessionTest::openEditor},
    {"the inbound journal", &ServerSessionTest::openInboundJournal},
    {"收发存汇总表", &ServerSessionTest::openInOutSummary},
};

// Each command of the main window makes sure first that the set still stands; that question
// goes with the window's first exchange, so the editor, the journal and the report show in as
// few round trips from the main window as on their own.
TEST_F(ServerSessionTest, TheClerksWindowsOpenFromTheMainWindowInThreeRoundTripsEach)
{
    logIn();
    for (const Opening& opening : kOpenings) {
        SCOPED_TRACE(opening.name);
        // The first time records what a window keeps for the next (the journal's preset widths,
        // the report's connection of its own); the clerk meets the second every day.
        ASSERT_GE(roundTripsUntilShown(opening), 0) << prompts.messages().join(u'|').toStdString();
        const int trips = roundTripsUntilShown(opening);
        EXPECT_GT(trips, 0);
        EXPECT_LE(trips, 3);
        EXPECT_EQ(prompts.pending(), 0);
        EXPECT_TRUE(prompts.unexpected().isEmpty()) << prompts.unexpected().join(u'|').toStdString();
        prompts.clear();
    }
}

// Another program replaces the set while this one stands logged in: with a new mark, or with a
// dump of it restored by the server's own tools, which carries the mark but makes its tables
// anew. No window of the set shows; the clerk is told, and offered the log-in again.
TEST_F(ServerSessionTest, ASetReplacedMeanwhileOpensNoWindowAndOffersTheLogInAgain)
{
    struct Replacement {
        const char* name;
        const char* sql;
    };
    const Replacement replacements[] = {
        {"a new mark", "UPDATE tblSetMark SET fmark = fmark + 1"},
        {"the mark table made anew",
         "CREATE TABLE carried AS SELECT * FROM tblSetMark; DROP TABLE tblSetMark; "
         "ALTER TABLE carried RENAME TO tblSetMark; GRANT SELECT ON tblSetMark TO PUBLIC"},
    };
    for (const Replacement& replacement : replacements)
        for (const Opening& opening : kOpenings) {
            SCOPED_TRACE(std::string(replacement.name) + ", " + opening.name);
            if (db().scalar(QStringLiteral("SELECT count(*) FROM tblSetMark")).toInt() == 0)
                db().execute(QStringLiteral("INSERT INTO tblSetMark (fmark) VALUES (1)"));
            logIn();
            ASSERT_GE(roundTripsUntilShown(opening), 0) << prompts.messages().join(u'|').toStdString();
            prompts.clear();
            db().executeScript(QString::fromUtf8(replacement.sql));
            // Asked whether to log in again, the clerk says not now.
            prompts.answer(ui::Answer::No);
            EXPECT_EQ(roundTripsUntilShown(opening), -1);
            const QString offer = QStringLiteral("现在重新登录吗？");
            for (int i = 0; i < 40 && !prompts.messages().join(u'|').contains(offer); ++i)
                QTest::qWait(50);
            const QString told = prompts.messages().join(u'|');
            EXPECT_EQ(prompts.messages().size(), 1) << told.toStdString();
            EXPECT_TRUE(told.contains(db::SetMark::replacedText())) << told.toStdString();
            EXPECT_TRUE(told.contains(offer)) << told.toStdString();
            prompts.clear();
        }
}

} // namespace
