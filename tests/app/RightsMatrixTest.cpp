/*
 * Follows a right from a tick in frmPrivillenge to a row in tblUserPrivillenge, from there into
 * the session's rights string at log-in, and on to the commands the main window lets that session
 * run. The helpers are the steps of this path: grantOnly saves through the window, and loginOf
 * builds a session that takes effect only once publishSession is called. The other tests cover
 * saving one group, a failing save, the keyboard in the group tree, and how the published session
 * decides which rights are offered.
 */
#include "MainWindowFixture.h"
#include "ModuleStandIns.h"

#include "app/login/LoginCheck.h"
#include "app/users/RightsStore.h"
#include "app/users/UserAdmin.h"
#include "app/users/frmPrivillenge.h"
#include "common/PasswordHash.h"
#include "platform/ui/widgets/KeyedTree.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "tests/support/InjectedFault.h"

#include <QTest>

namespace {

class RightsMatrixTest : public MainWindowFixture {
protected:
    // The user's session as a fresh log-in builds it, with a password: a server set lets no one
    // in without one.
    Session loginOf(const QString& name)
    {
        db().execute(QStringLiteral("UPDATE tblUser SET fpassword = ? WHERE fusername = ?"), {password::hash(QStringLiteral("pw")), name});
        const LoginCheck::Outcome out = LoginCheck::run(setPath(), name, QStringLiteral("pw"), session(), QDate(2024, 5, 20));
        // This has to be EXPECT, since the ASSERT macros return without a value and the helper
        // returns a Session.
        EXPECT_TRUE(out.ok) << out.message.toStdString();
        return out.session;
    }

    // Finds the row whose label starts with the code in brackets, such as (A01). Matching the
    // closing bracket keeps a short code from finding a longer one that begins the same way. The
    // result is -1 when the right is not in the rows now shown.
    static int rowOf(frmPrivillenge& w, const QString& code)
    {
        for (int row = 1; row < w.fps1()->rowCount(); ++row)
            if (w.fps1()->text(row, 3).startsWith(QLatin1Char('(') + code + QLatin1Char(')')))
                return row;
        return -1;
    }

    // Grants exactly `codes` through the rights window, as the administrator ticks them.
    void grantOnly(int userId, const QStringList& codes)
    {
        frmPrivillenge w(userId);
        // Clears the ticks loaded from the stored grants. Without this, the later call with R02
        // alone would leave A01 granted.
        w.selectItem(0);
        for (const QString& code : codes)
            w.fps1()->setText(rowOf(w, code), 2, QStringLiteral("1"));
        // A failure here ends only this helper. The calling test goes on and fails at its own
        // checks.
        ASSERT_TRUE(w.saveRights());
    }
};

TEST_F(RightsMatrixTest, AUserRunsExactlyTheCommandsHisRightsGuardFromHisNextLogIn)
{
    const int id = UserAdmin::addUser(db(), QStringLiteral("操作员"), QString(), 0);
    grantOnly(id, {QStringLiteral("A01"), QStringLiteral("R02")});
    Session user = loginOf(QStringLiteral("操作员"));
    EXPECT_EQ(user.rights, QStringLiteral(",A01,R02,"));
    publishSession(user);
    mainWindow().setComponentCreator(&standins::create);
    QStringList ran;
    // A command counts as run when the refusal message does not appear. The prompts are cleared on
    // each pass so that an earlier refusal is not counted again, and dialogs are rejected so that
    // none waits for input. Commands that need no right are skipped, as they would say nothing
    // about the grants.
    for (const MainCommand& c : mainWindow().commands()) {
        if (c.right.isEmpty())
            continue;
        prompts.clear();
        prompts.onDialog(QString(), [](QDialog&) { return int(QDialog::Rejected); });
        mainWindow().run(c.name);
        if (!prompts.messages().contains(QStringLiteral("您无此权限！请与系统管理员联系")))
            ran << c.name;
    }
    prompts.clear();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("MenuStockIn"), QStringLiteral("MenuTimeStock")}));

    // Withdrawn rights stay in the running session until the user logs in again.
    grantOnly(id, {QStringLiteral("R02")});
    // The store now holds R02 alone, but the published session is a copy made at log-in. Only the
    // next loginOf reads the grants anew.
    EXPECT_EQ(session().rights, QStringLiteral(",A01,R02,"));
    EXPECT_EQ(loginOf(QStringLiteral("操作员")).rights, QStringLiteral(",R02,"));
}

TEST_F(RightsMatrixTest, AGroupSaveTouchesOnlyTheShownRights)
{
    const int id = UserAdmin::addUser(db(), QStringLiteral("操作员"), QString(), 0);
    // A grant of a right no longer in the catalogue stays untouched.
    db().execute(QStringLiteral("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeid) VALUES (?, 11), (?, 42), (?, 999)"),
                 {id, id, id});
    frmPrivillenge w(id);
    // The window leaves out the groups D to H, J and K and the rights R30 and R31 under the
    // fixture's session, so the expected count leaves them out too.
    EXPECT_EQ(w.fps1()->rowCount() - 1, db().scalar(QStringLiteral("SELECT count(*) FROM tblSystemPrivillenge WHERE fisdetail = 1 "
                                                                        "AND substr(fnumber, 1, 1) NOT IN ('D', 'E', 'F', 'G', 'H', 'J', 'K') "
                                                                        "AND fnumber NOT IN ('R30', 'R31')")).toInt());
    EXPECT_TRUE(w.tv1()->contains(QStringLiteral("D1")));
    w.tv1_NodeClick(QStringLiteral("D1"));
    ASSERT_EQ(w.fps1()->rowCount() - 1, 4);
    EXPECT_EQ(w.fps1()->text(rowOf(w, QStringLiteral("A01")), 2), QStringLiteral("1"));
    w.selectItem(0);
    w.fps1()->setText(rowOf(w, QStringLiteral("A20")), 2, QStringLiteral("1"));
    ASSERT_TRUE(w.saveRights());
    // The group shows four rights, among them 11 (A01) and 14 (A20). Unticking removes 11 and the
    // new tick adds 14, while 42 lies outside the group and 999 outside the catalogue, so both
    // stay.
    EXPECT_EQ(db().query(QStringLiteral("SELECT fPrivillengeid FROM tblUserPrivillenge WHERE fuserid = ? ORDER BY 1"), {id})
                  .rows(),
              (QList<QVariantList>{{14}, {42}, {999}}));

    // Ticks not saved are gone when another group is chosen.
    w.selectItem(1);
    w.tv1_NodeClick(QStringLiteral("D1"));
    EXPECT_EQ(w.fps1()->text(rowOf(w, QStringLiteral("A01")), 2), QStringLiteral("0"));

    // A failing save leaves the grants as they were.
    const testing_support::InjectedFault fault(db(), QStringLiteral("tblUserPrivillenge"), QStringLiteral("INSERT"),
                                               QString(), QStringLiteral("read only"));
    // Ticks the whole group, so the save has rows to insert and meets the fault. Anything it
    // deleted before that must come back, which leaves the three grants 14, 42 and 999.
    w.selectItem(1);
    EXPECT_FALSE(w.saveRights());
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("权限保存失败")));
    EXPECT_EQ(RightsStore::rights(db(), 1, id).size(), 4);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblUserPrivillenge WHERE fuserid = ?"), {id}).toInt(), 3);
}

// The arrow keys in the tree list a group's rights as a click on it does.
TEST_F(RightsMatrixTest, TheRightsFollowTheGroupTreeByKeyboard)
{
    const int id = UserAdmin::addUser(db(), QStringLiteral("操作员"), QString(), 0);
    frmPrivillenge w(id);
    w.show();
    w.activateWindow();
    // A window that is not active cannot give its tree the keyboard focus, so the test waits
    // before setting it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.tv1()->setFocus(Qt::TabFocusReason);
    // The window opens with the rights of all groups listed. Down goes to the first group, D1, and
    // Up must bring back this same number of rows, header included.
    const int all = w.fps1()->rowCount();
    QTest::keyClick(w.tv1(), Qt::Key_Down);
    EXPECT_EQ(w.tv1()->selectedKey(), QStringLiteral("D1"));
    EXPECT_EQ(w.fps1()->rowCount() - 1, 4) << "the four rights of the first group";
    QTest::keyClick(w.tv1(), Qt::Key_Up);
    EXPECT_EQ(w.fps1()->rowCount(), all);
}

TEST_F(RightsMatrixTest, TheNewKindsRightsAreOfferedOnlyWhileTheSetKeepsAllItsKinds)
{
    // Gathers the distinct first letters of the codes from both the group tree and the rights
    // list. Labels begin with a bracket, so mid(1, 1) takes the A of (A01). Sorting and removing
    // duplicates give one character per letter, whatever the order of the rows.
    const auto codes = [this] {
        QStringList shown;
        for (const RightsStore::Group& g : RightsStore::groups(db()))
            shown << g.label.mid(1, 1);
        for (const RightsStore::Right& r : RightsStore::rights(db(), 0, 1))
            shown << r.label.mid(1, 1);
        shown.removeDuplicates();
        shown.sort();
        return shown.join(QString());
    };
    const QString off = codes();
    EXPECT_FALSE(off.contains(QLatin1Char('D')) || off.contains(QLatin1Char('H')) || off.contains(QLatin1Char('J'))) << off.toStdString();
    Session allKinds = session();
    // Only the published session changes here, not the database, so this field alone decides
    // whether the additional letters are offered.
    allKinds.gDefaultStockId = 1;
    publishSession(allKinds);
    const QString on = codes();
    for (const QChar letter : QStringLiteral("DEFGHJK"))
        EXPECT_TRUE(on.contains(letter)) << on.toStdString();
    // With one character per letter, seven more letters make the string exactly seven longer, so
    // no other letter may appear or vanish unnoticed.
    EXPECT_EQ(on.size(), off.size() + 7);
}

} // namespace
