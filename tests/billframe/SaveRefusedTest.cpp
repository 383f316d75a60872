#include "common/mdlMain.h"
#include "platform/db/AccountSetLock.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/ServerRole.h"

#include <QFile>
#include <functional>
#include <memory>

namespace {

using testing_support::OtherProgram;

// A typed bill whose save the set refuses, each way a save can be refused that a test can bring
// about for real: the operator reads that the bill was not saved and is still in the editor,
// what happened and what to do; the bill stays as typed, nothing of it is stored, and once the
// cause is mended the same bill saves, once.
class SaveRefusedTest : public BillFixture {
protected:
    qint64 bills() { return db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(); }
};

TEST_F(SaveRefusedTest, EveryRefusedSaveSaysTheBillWasNotSavedAndKeepsIt)
{
    const QString set = setPath();
    const QString away = set + QStringLiteral(".away");
    std::unique_ptr<OtherProgram> other;
    std::unique_ptr<testing_support::ServerRole> clerk;
    const QStringList moved = {QStringLiteral("被移动、改名或删除"), QStringLiteral("改回原来的名字"),
                               QStringLiteral("重新登录")};
    const struct {
        const char* way;
        bool onServer;                  // the way exists there; otherwise on files
        std::function<void()> refuse;   // brings about the refusal of the next save
        QStringList says;               // besides that the bill was not saved and is kept
        std::function<void()> mend;     // none where the set is gone for good
    } ways[] = {
        {"set renamed", false, [&] { ASSERT_TRUE(QFile::rename(set, away)); }, moved,
         [&] { ASSERT_TRUE(QFile::rename(away, set)); }},
        // The module's connection is open when the name goes: the commit itself is refused.
        {"set renamed while open", false,
         [&] {
             ASSERT_TRUE(mdlMain::openDB(false));
             ASSERT_TRUE(QFile::rename(set, away));
         },
         moved,
         [&] {
             mdlMain::closeDB();
             ASSERT_TRUE(QFile::rename(away, set));
         }},
        {"set held by a compaction", false,
         [&] {
             other = std::make_unique<OtherProgram>([set](const OtherProgram::Say& say) {
                 static const auto claim = db::AccountSetLock::take(set, db::AccountSetLock::Kind::Exclusive);
                 static const db::ConnectionPtr hold = db::Connection::open(set);
                 hold->begin();
                 say(claim ? "alone" : "refused");
             });
             ASSERT_EQ(other->next(), QByteArray("alone"));
         },
         {QStringLiteral("正在整理压缩或恢复此账套"), QStringLiteral("请稍候片刻再试")}, [&] { other.reset(); }},
        // The last of the ways on files: the set is gone for good.
        {"set removed", false, [&] { ASSERT_TRUE(QFile::remove(set)); }, moved, nullptr},
        // The clerk's server role may read the bills but no longer write them.
        {"bills closed to the clerk's role", true,
         [&] {
             clerk = std::make_unique<testing_support::ServerRole>();
             clerk->letInto(set);
             db().executeScript(QStringLiteral("REVOKE INSERT ON icstockbill FROM %1").arg(clerk->name()));
             setSession([uri = clerk->uriFor(set)](Session& s) { s.connection.filePath = uri; });
         },
         {QStringLiteral("没有在此账套中这样操作的权限"), QStringLiteral("开通此账套的权限")},
         [&] { db().executeScript(QStringLiteral("GRANT INSERT ON icstockbill TO %1").arg(clerk->name())); }},
    };
    bool ran = false;
    for (const auto& w : ways) {
        if (w.onServer != onServer())
            continue;
        ran = true;
        SCOPED_TRACE(w.way);
        prompts.clear();
        const qint64 before = bills();
        frmMainBill editor(state);
        typeBill(editor);
        const QString number = editor.txtBillNo->text();
        w.refuse();
        editor.MenuSave_Click();

        ASSERT_EQ(prompts.messages().size(), 1) << prompts.messages().join(QLatin1Char('\n')).toStdString();
        const QString refusal = prompts.messages().first();
        EXPECT_TRUE(refusal.contains(QStringLiteral("单据没有保存，仍留在窗口中"))) << refusal.toStdString();
        for (const QString& words : w.says)
            EXPECT_TRUE(refusal.contains(words)) << refusal.toStdString() << "\nsays no " << words.toStdString();
        EXPECT_FALSE(refusal.contains(QStringLiteral("选择另一个账套文件"))) << "the log-in's advice: " << refusal.toStdString();
        expectKept(editor, number);
        EXPECT_EQ(bills(), before);
        if (!w.mend)
            continue;

        w.mend();
        prompts.clear();
        editor.MenuSave_Click();
        EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("数据保存成功！")});
        EXPECT_TRUE(editor.saveSucceeded());
        EXPECT_EQ(bills(), before + 1);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE fbillno = ?"), {number}).toInt(), 1);
    }
    EXPECT_TRUE(ran);
}

} // namespace
