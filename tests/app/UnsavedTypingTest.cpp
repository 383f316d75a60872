/*
 * Types into editing windows, leaves them by Esc, the close button or a new query, and checks that
 * the operator is asked first and that the answer is obeyed. One fixture family handles the
 * initial stock, numbering and parameter windows with tests of their own. The other,
 * TypingWindows, takes a Window value that selects the question, the opening, the typing and the
 * check of the stored data, so one routine serves four dialogs. Answers are queued before the
 * window is left and messages are read afterwards. Rounds share one database, so what a round
 * saved must be removed before the next begins.
 */
#include "app/admin/NumberingAdmin.h"
#include "app/admin/frmBillNoManage.h"
#include "app/admin/frmStockInfo.h"
#include "app/stockbooks/frmInit.h"
#include "app/users/UserAdmin.h"
#include "app/users/frmPrivillenge.h"
#include "basedata/CustomerPriceList.h"
#include "basedata/SubTypeStore.h"
#include "basedata/frmCodeNameEdit.h"
#include "basedata/frmCustomerPrices.h"
#include "basedata/frmItemEdit.h"
#include "common/Session.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "tests/support/LoggedInFixture.h"
#include "tests/support/TypeText.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

namespace {

const QString kAskInit = QStringLiteral("初始数据已经改变，是否保存？");

// What a window holds typed and not saved is never thrown away without a question.
class UnsavedTypingTest : public testing_support::LoggedInFixture {
protected:
    // Rows without a year are the initial quantities. With no such row the sum would be null;
    // coalesce turns it into 0, the value expected when nothing was saved.
    double initialQty(qint64 item)
    {
        return db().scalar(QStringLiteral("SELECT coalesce(sum(fqty), 0) FROM tblStockBal WHERE fitemid = ? AND fyear IS NULL"),
                           {item}).toDouble();
    }
    // Looks for the code in column 1, starting below the heading in row 0. The result is -1 when
    // the code is absent, which typeQty() rejects before using it as a row.
    static int rowOf(frmInit& w, const QString& code)
    {
        for (int row = 1; row < w.fps1->rowCount(); ++row)
            if (w.fps1->text(row, 1) == code)
                return row;
        return -1;
    }
    // Types 7 as the quantity of goods 0204 and leaves the cell, as a clerk does.
    static void typeQty(frmInit& w)
    {
        const int row = rowOf(w, QStringLiteral("0204"));
        ASSERT_GT(row, 0);
        // Keys go to the active cell, so it is set first; column 5 is the quantity. A failed
        // ASSERT leaves this helper but not the calling test.
        ASSERT_TRUE(w.fps1->setActiveCell(row, 5));
        QTest::keyClicks(w.fps1->view(), QStringLiteral("7"));
        QTest::keyClick(w.fps1->view(), Qt::Key_Return);
    }
};

// Esc, the window's close button and 查询 (which reads the rows anew) each ask about typed
// rows: 取消 keeps the window and the rows, 否 lets them go, 是 saves them first.
TEST_F(UnsavedTypingTest, InitialDataAsksBeforeTypedRowsAreLeft)
{
    // `left` tells whether the window should be gone and `saved` which quantity the set should
    // then hold: 7 after 是, still 0 after 否 and 取消.
    const struct {
        const char* what;
        ui::Answer answer;
        std::function<void(frmInit&)> leave;
        bool left;
        double saved;
    } cases[] = {
        {"Esc, 取消", ui::Answer::Cancel, [](frmInit& w) { QTest::keyClick(w.fps1->view(), Qt::Key_Escape); }, false, 0},
        {"Esc, 否", ui::Answer::No, [](frmInit& w) { QTest::keyClick(w.fps1->view(), Qt::Key_Escape); }, true, 0},
        {"Esc, 是", ui::Answer::Yes, [](frmInit& w) { QTest::keyClick(w.fps1->view(), Qt::Key_Escape); }, true, 7},
        {"close button, 是", ui::Answer::Yes, [](frmInit& w) { w.close(); }, true, 7},
        {"查询, 取消", ui::Answer::Cancel, [](frmInit& w) { w.cmdXPOK->click(); }, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without stored balances. Otherwise the 7 saved by one 是 case would
        // still be there for the next and pass as its result.
        db().execute(QStringLiteral("DELETE FROM tblStockBal"));
        prompts.clear();
        frmInit w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        typeQty(w);
        // The answer must be waiting before the window is left, because the question comes up
        // inside that call.
        prompts.answer(c.answer);
        c.leave(w);
        // value(0) gives an empty string when nothing was asked, so a missing question fails the
        // comparison instead of reading past the list's end.
        EXPECT_EQ(prompts.messages().value(0), kAskInit);
        EXPECT_EQ(w.isVisible(), !c.left);
        // 24 is the item id of goods 0204, the row typeQty() fills.
        EXPECT_DOUBLE_EQ(initialQty(24), c.saved);
        if (!c.left)
            EXPECT_EQ(w.fps1->text(rowOf(w, QStringLiteral("0204")), 5), QStringLiteral("7.00")) << "the typed row stays";
    }
}

// The other side of the rule: reading the rows into the window must not count as a change.
TEST_F(UnsavedTypingTest, InitialDataWithNothingTypedClosesWithoutAQuestion)
{
    frmInit w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(w.fps1->view(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(prompts.messages().isEmpty());
}

// Numbering and the set's parameters, with the warehouses the option makes, are the owner's work.
class OwnersUnsavedTypingTest : public UnsavedTypingTest {
protected:
    bool ownersWork() const override { return true; }
};

// 单据编号管理 asks the same before typed names and numbers are thrown away.
TEST_F(OwnersUnsavedTypingTest, NumberingAsksBeforeTypedChangesAreLeft)
{
    frmBillNoManage w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Column 5 of row 1 is the name of the first numbering entry. Row 0 is the heading, so row 1
    // of the sheet is index 0 of the formats read at the end.
    ASSERT_TRUE(w.fps1()->setActiveCell(1, 5));
    typeText(w.fps1()->view(), QStringLiteral("进货单"));
    QTest::keyClick(w.fps1()->view(), Qt::Key_Return);
    // One typed change goes through both answers. After 取消 it must still count as unsaved, so the
    // second Esc asks again and the same question appears twice in the messages.
    prompts.answer(ui::Answer::Cancel);
    QTest::keyClick(w.fps1()->view(), Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.fps1()->text(1, 5), QStringLiteral("进货单"));
    prompts.answer(ui::Answer::Yes);
    QTest::keyClick(w.fps1()->view(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(prompts.messages(), (QStringList{QStringLiteral("单据编号已经改变，是否保存？"), QStringLiteral("单据编号已经改变，是否保存？")}));
    EXPECT_EQ(NumberingAdmin::formats(db()).at(0).name, QStringLiteral("进货单"));
}

// Turning on 启用多仓库与全部单据 in a set without warehouses offers to make the first one in
// the window, which keeps what was typed on its other tab and saves it with the option.
TEST_F(OwnersUnsavedTypingTest, TheFirstWarehouseIsMadeWhereTheOptionIsTurnedOn)
{
    // Both deletes are needed for a set without warehouses: the rows of tblStock and the items of
    // class 4.
    db().execute(QStringLiteral("DELETE FROM tblStock"));
    db().execute(QStringLiteral("DELETE FROM tblItem WHERE fitemclassid = 4"));
    frmStockInfo w;
    w.txt(0)->setText(QStringLiteral("城南五金店"));
    // Row 10, column 2 is the option that needs a default warehouse.
    w.fps1()->setText(10, 2, QStringLiteral("1"));
    // 否: nothing is saved, the window stays with what was typed.
    prompts.answer(ui::Answer::No);
    w.cmdXPOK_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("账套中还没有仓库，启用多仓库与全部单据需要一个默认仓库。\n现在增加第一个仓库吗？"));
    EXPECT_NE(w.result(), int(QDialog::Accepted));
    EXPECT_EQ(w.txt(0)->text(), QStringLiteral("城南五金店"));
    // 是: the warehouse is added, becomes the default one, and everything is saved.
    prompts.answer(ui::Answer::Yes);
    // The handler plays the operator in the frmItemEdit dialog that opens during the save. It
    // finds the two boxes by field name without regard to case, fills them, saves and hands back
    // the dialog's result. It has to be registered before cmdXPOK_Click(), which opens that
    // dialog.
    prompts.onDialog(QStringLiteral("frmItemEdit"), [](QDialog& d) {
        for (QLineEdit* box : d.findChildren<QLineEdit*>()) {
            if (box->objectName().compare(QLatin1String("fnumber"), Qt::CaseInsensitive) == 0)
                box->setText(QStringLiteral("01"));
            else if (box->objectName().compare(QLatin1String("fname"), Qt::CaseInsensitive) == 0)
                box->setText(QStringLiteral("总仓"));
        }
        static_cast<basedata::frmItemEdit&>(d).save();
        return d.result();
    });
    w.cmdXPOK_Click();
    EXPECT_EQ(w.result(), int(QDialog::Accepted)) << prompts.lastMessage().toStdString();
    const qint64 made = db().scalar(QStringLiteral("SELECT fitemid FROM tblStock WHERE fname = '总仓'")).toLongLong();
    // A query that finds no row converts to 0, so a nonzero id proves the warehouse was added.
    ASSERT_NE(made, 0);
    // The sheet shows the new warehouse by name, while the session keeps its id.
    EXPECT_EQ(w.fps1()->text(3, 4), QStringLiteral("总仓"));
    EXPECT_EQ(session().gDefaultStockId, made);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fOrgName FROM tblStockInfo")).toString(), QStringLiteral("城南五金店"));
    EXPECT_TRUE(prompts.unexpected().isEmpty()) << prompts.unexpected().join(u'\n').toStdString();
}

enum class Leave { Esc, CloseButton };

// Sends Esc to the widget that has the focus, as a real key press would arrive, so the dialog must
// also react when an edit box or a grid gets the key first. Without a focus widget the dialog
// itself gets it, since keyClick() needs a widget.
void escape(QDialog& d)
{
    QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Escape);
}

// The windows that save what is typed in them, each opened on the fixture's set, typed into
// as an operator does, and asked whether the typing reached the set.
class TypingWindows : public testing_support::LoggedInFixture {
protected:
    enum class Window { Rights, Customer, LookupEntry, Prices };

    static QString question(Window w)
    {
        switch (w) {
        case Window::Rights: return QStringLiteral("权限已经改变，是否保存？");
        case Window::Customer: return QStringLiteral("客户已经改变，是否保存？");
        // This text starts with the lookup's name, which open() fills in, so open() has to run
        // before the question is compared.
        case Window::LookupEntry: return m_lookupName + QStringLiteral("已经改变，是否保存？");
        case Window::Prices: return QStringLiteral("价格表已经改变，是否保存？");
        }
        return {};
    }

    // Builds and shows the dialog for one Window value and gives its ownership to the caller. The
    // customer and lookup dialogs are made on the stores in m_items and m_lookups, so the dialog
    // has to be destroyed before forget() resets them.
    std::unique_ptr<QDialog> open(Window w)
    {
        std::unique_ptr<QDialog> d;
        switch (w) {
        case Window::Rights:
            // A user made for this round has no rights stored yet, so rows found later under this
            // id come from the window.
            m_clerk = UserAdmin::addUser(db(), QStringLiteral("操作员"), QString(), 0);
            d = std::make_unique<frmPrivillenge>(m_clerk);
            break;
        case Window::Customer:
            m_items.emplace(program(), *basedata::ItemClass::load(program(), basedata::ItemClass::Customers));
            // An empty record opens the dialog for a new entry, not for editing a stored one.
            d = std::make_unique<basedata::frmItemEdit>(*m_items, basedata::ItemRecord{});
            break;
        case Window::LookupEntry:
            m_lookups.emplace(program(), *basedata::ItemClass::load(program(), 100));
            m_lookupName = m_lookups->itemClass().name;
            d = std::make_unique<basedata::frmCodeNameEdit>(*m_lookups, basedata::ItemRecord{});
            break;
        case Window::Prices:
            d = std::make_unique<basedata::frmCustomerPrices>(program(), kCustomer, QStringLiteral("北京智联科技有限公司"));
            break;
        }
        d->show();
        d->activateWindow();
        // Focus and key presses need an active window. EXPECT is used because ASSERT can't stand
        // in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(d.get()));
        return d;
    }

    // Types what each window needs to save: every right ticked, a customer or an entry coded
    // X-01, or goods 0105 at 6.50.
    static void type(Window w, QDialog& d)
    {
        // Setting the focus first means that a later escape() finds the focus inside the box, as
        // it would be after real typing. The lambda returns nothing, which ASSERT requires; a
        // failure leaves the lambda only.
        const auto box = [&d](const char* name, const QString& text) {
            auto* edit = d.findChild<QLineEdit*>(QLatin1String(name));
            ASSERT_TRUE(edit) << name;
            edit->setFocus();
            typeText(edit, text);
        };
        switch (w) {
        case Window::Rights:
            // SelectAll ticks the rights through the toolbar, then the focus goes to the sheet so
            // that Esc reaches the window from there.
            static_cast<frmPrivillenge&>(d).Toolbar1()->byKey(QStringLiteral("SelectAll"))->trigger();
            static_cast<frmPrivillenge&>(d).fps1()->setFocus();
            break;
        case Window::Customer:
        case Window::LookupEntry:
            box("fnumber", QStringLiteral("X-01"));
            box("fname", QStringLiteral("城南五金"));
            break;
        case Window::Prices: {
            ui::SpreadGrid* grid = static_cast<basedata::frmCustomerPrices&>(d).grid();
            grid->setFocus();
            // The code is entered before the price, and Return ends the editing of each cell, so
            // neither value is still in an open editor when the window is left.
            for (const auto& [col, text] : {std::pair{int(basedata::frmCustomerPrices::CodeCol), QStringLiteral("0105")},
                                            std::pair{int(basedata::frmCustomerPrices::PriceCol), QStringLiteral("6.5")}}) {
                ASSERT_TRUE(grid->setActiveCell(1, col));
                QTest::keyClicks(grid->view(), text);
                QTest::keyClick(grid->view(), Qt::Key_Return);
            }
            break;
        }
        }
    }

    // Asks the database and not the window, so it tells whether the typing was really saved. For
    // the rights, one row for the new user is enough; for the others, the typed values themselves
    // must be found.
    bool stored(Window w)
    {
        switch (w) {
        case Window::Rights:
            return db().scalar(QStringLiteral("SELECT count(*) FROM tblUserPrivillenge WHERE fuserid = ?"), {m_clerk}).toInt() > 0;
        case Window::Customer:
            return db().scalar(QStringLiteral("SELECT count(*) FROM tblItem WHERE fnumber = 'X-01' AND fname = '城南五金'")).toInt() == 1;
        case Window::LookupEntry:
            return db().scalar(QStringLiteral("SELECT count(*) FROM tblSubType WHERE fnumber = 'X-01' AND fname = '城南五金'")).toInt() == 1;
        case Window::Prices:
            // 6.5 has an exact binary form, so comparing with == needs no tolerance here.
            for (const basedata::CustomerPriceList::Entry& e : basedata::CustomerPriceList::read(db(), kCustomer))
                if (e.number == QLatin1String("0105") && e.price == 6.5)
                    return true;
            return false;
        }
        return false;
    }

    // Esc and the window's close button ask about typing not saved: 是 saves it and closes, 否
    // closes and lets it go, 取消 keeps the window with what was typed.
    void asksBeforeTypingIsThrownAway(Window window)
    {
        // Two ways out times three answers make six rounds for a window, each with a new dialog
        // and the same typing.
        for (Leave leave : {Leave::Esc, Leave::CloseButton})
            for (ui::Answer answer : {ui::Answer::Yes, ui::Answer::No, ui::Answer::Cancel}) {
                SCOPED_TRACE(testing::Message() << "window " << int(window) << (leave == Leave::Esc ? ", Esc" : ", close button")
                                                << ", answer " << int(answer));
                prompts.clear();
                std::unique_ptr<QDialog> d = open(window);
                type(window, *d);
                // Must hold before the answer is given, or a row left from an earlier round would
                // pass as saved by this one.
                ASSERT_FALSE(stored(window)) << "nothing is saved by typing alone";
                prompts.answer(answer);
                // Both branches of the conditional need the same type: escape() returns nothing,
                // so the bool from close() is cast to void.
                leave == Leave::Esc ? escape(*d) : void(d->close());
                EXPECT_EQ(prompts.messages().value(0), question(window));
                EXPECT_EQ(d->isVisible(), answer == ui::Answer::Cancel);
                // With 是 the typed data must be found; with 否 and 取消 it must not, even though 取消
                // keeps the window open.
                EXPECT_EQ(stored(window), answer == ui::Answer::Yes);
                // The dialog goes first, because forget() destroys the store it was built on.
                d.reset();
                forget();
            }
    }

    // Opens the window and leaves it untouched, once by each way out. Loading data and setting the
    // focus must not mark it as changed, so the list of messages has to stay empty.
    void closesWithoutAQuestionWhenNothingWasTyped(Window window)
    {
        for (Leave leave : {Leave::Esc, Leave::CloseButton}) {
            SCOPED_TRACE(testing::Message() << "window " << int(window) << (leave == Leave::Esc ? ", Esc" : ", close button"));
            prompts.clear();
            std::unique_ptr<QDialog> d = open(window);
            leave == Leave::Esc ? escape(*d) : void(d->close());
            EXPECT_FALSE(d->isVisible());
            EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'|').toStdString();
            d.reset();
            forget();
        }
    }

    // Takes away what a window saved, and its stores.
    void forget()
    {
        m_items.reset();
        m_lookups.reset();
        // The id is 0 until a rights window has been opened, and then there are no rights to
        // remove.
        if (m_clerk != 0)
            db().execute(QStringLiteral("DELETE FROM tblUserPrivillenge WHERE fuserid = ?"), {m_clerk});
        // Removing the user lets the next round add one with the same name again.
        db().execute(QStringLiteral("DELETE FROM tblUser WHERE fusername = '操作员'"));
        db().execute(QStringLiteral("DELETE FROM tblItem WHERE fnumber = 'X-01'"));
        db().execute(QStringLiteral("DELETE FROM tblSubType WHERE fnumber = 'X-01'"));
        // Removes every price of this customer, not only that of goods 0105.
        db().execute(QStringLiteral("DELETE FROM tblCustomerPrice WHERE fcustomerid = ?"), {kCustomer});
    }

    static constexpr qint64 kCustomer = 48;
    // Static because question() is a static function and reads it. It keeps its value between
    // tests, so open() sets it again for each lookup window.
    static inline QString m_lookupName;
    int m_clerk = 0;
    // The stores are optional because open() creates just the one its window needs and forget()
    // drops it again.
    std::optional<basedata::ItemStore> m_items;
    std::optional<basedata::SubTypeStore> m_lookups;
};

// The users and their rights are the owner's work.
class OwnersTypingWindows : public TypingWindows {
protected:
    bool ownersWork() const override { return true; }
};

// The rights window is left out here because it needs the owner's login, which OwnersTypingWindows
// provides.
TEST_F(TypingWindows, AskBeforeTypingIsThrownAway)
{
    for (Window window : {Window::Customer, Window::LookupEntry, Window::Prices})
        asksBeforeTypingIsThrownAway(window);
}

TEST_F(OwnersTypingWindows, RightsAskBeforeTypingIsThrownAway)
{
    asksBeforeTypingIsThrownAway(Window::Rights);
}

TEST_F(TypingWindows, CloseWithoutAQuestionWhenNothingWasTyped)
{
    for (Window window : {Window::Customer, Window::LookupEntry, Window::Prices})
        closesWithoutAQuestionWhenNothingWasTyped(window);
}

TEST_F(OwnersTypingWindows, RightsCloseWithoutAQuestionWhenNothingWasTyped)
{
    closesWithoutAQuestionWhenNothingWasTyped(Window::Rights);
}

} // namespace
