/*
 * Creates a new account set from the fixture's set, which serves as template, at a path in the
 * same folder. The result is judged three ways: by the ok flag and message that create returns, by
 * what stands in the folder afterwards, and by queries on the new set once opened. The success
 * test first puts rows into the template that must not come through, while the refusal tests make
 * create fail at different points and check that no new set is left. Template changes go through
 * db(), so they must reach the main file before create is called.
 */
#include "app/login/AccountSetCreator.h"
#include "common/PasswordHash.h"
#include "tests/support/AccountSetFixture.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace {

class NewAccountSetTest : public testing_support::AccountSetFixture {
protected:
    // The name is deliberately not ASCII, so the path must survive file name encoding on its way
    // to disk. Nothing exists here until a test or create puts it there.
    QString target() const { return QDir(folder()).filePath(QStringLiteral("新公司.qv")); }
    int count(db::Connection& c, const QString& sql) { return c.scalar(sql).toInt(); }
    // QDir sorts the names by default, so two listings can be compared directly. A named pipe is
    // not listed under QDir::Files alone, which leaves regular files as what the comparison sees.
    QStringList filesInFolder() const { return QDir(folder()).entryList(QDir::Files); }
};

TEST_F(NewAccountSetTest, ResetKeepsTheSetupAndEmptiesTheBooks)
{
    PELVAN_FILE_SET_ONLY();
    // User 9, his grant and a freed number are rows of kinds that the queries below expect to be
    // gone from the new set.
    db().execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype) VALUES (9, 'old', '', 0)"));
    db().execute(QStringLiteral("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeid) VALUES (9, 11)"));
    db().execute(QStringLiteral("INSERT INTO tblBillNoAdd (ftypeid, finterid, fbillnumber) VALUES (1, 3, 'RK0003')"));
    // Moves the committed rows from the write-ahead log into the main database file. Without it, a
    // copy of that file alone could lack them, and the zero counts below would prove nothing.
    db().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // Both counts are taken before the copy, since the layouts and the items of class 7 must
    // arrive in full.
    const int layoutRows = count(db(), QStringLiteral("SELECT count(*) FROM tblBillInfoEntry"));
    const int units = count(db(), QStringLiteral("SELECT count(*) FROM tblItem WHERE fitemclassid = 7"));

    const auto r = AccountSetCreator::create(setPath(), target(), QStringLiteral("初始密码"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("账套新建成功！"));

    db::ConnectionPtr c = db::Connection::open(target());
    ASSERT_TRUE(c);
    struct Case { const char* sql; int expected; };
    // sum() over an empty table is NULL, which toInt() turns into 0, so the zero sum alone would
    // also pass if tblMaxBillNo had been emptied. The count of 12 next to it shows that the rows
    // are still there and only their counters went back.
    const Case cases[] = {
        {"SELECT count(*) FROM icstockbill", 0},
        {"SELECT count(*) FROM icstockbillentry", 0},
        {"SELECT count(*) FROM tblItem WHERE fitemclassid <> 7", 0},
        {"SELECT count(*) FROM icitem", 0},
        {"SELECT count(*) FROM tblSupply", 0},
        {"SELECT count(*) FROM tblOrganization", 0},
        {"SELECT count(*) FROM tblStock", 0},
        {"SELECT count(*) FROM tblDepartment", 0},
        {"SELECT count(*) FROM tblEmp", 0},
        {"SELECT count(*) FROM tblTimeStock", 0},
        {"SELECT count(*) FROM tblStockBal", 0},
        {"SELECT count(*) FROM tblSystemInfo WHERE ftypeid IN (1,2,3,4,5,15,100)", 0},
        {"SELECT count(*) FROM tblSystemInfo WHERE ftypeid IN (18,21,42)", 3},
        {"SELECT count(*) FROM tblUser", 1},
        {"SELECT count(*) FROM tblUserPrivillenge", 0},
        {"SELECT count(*) FROM tblBillNoAdd", 0},
        {"SELECT sum(fbillno) FROM tblMaxBillNo", 0},
        {"SELECT count(*) FROM tblMaxBillNo", 12},   // the bills' ten kinds, 收款单 and 付款单
        {"SELECT count(*) FROM tblPayment", 0},
        {"SELECT count(*) FROM tblOwedBal", 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(count(*c, QString::fromLatin1(k.sql)), k.expected) << k.sql;
    EXPECT_EQ(count(*c, QStringLiteral("SELECT count(*) FROM tblBillInfoEntry")), layoutRows);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT count(*) FROM tblItem WHERE fitemclassid = 7")), units);
    // The single remaining user must be number 1, and it is his password that the third argument
    // of create sets. User 9 had an empty one.
    const QString stored = c->scalar(QStringLiteral("SELECT fpassword FROM tblUser WHERE fuserid = 1")).toString();
    EXPECT_NE(stored, QStringLiteral("初始密码"));
    EXPECT_TRUE(password::verify(QStringLiteral("初始密码"), stored));
    EXPECT_EQ(c->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// The new set holds the users' password verifiers: whatever the template and the umask allow,
// no other user may read it.
TEST_F(NewAccountSetTest, TheNewSetIsItsOwnersAloneToRead)
{
    PELVAN_FILE_SET_ONLY();
    // With a readable template and this umask, an ordinary new file would get 0666 & ~0022 = 0644,
    // and a copied mode would be 0644 too. The 0600 expected below can therefore come only from
    // create narrowing it.
    ASSERT_EQ(::chmod(QFile::encodeName(setPath()).constData(), 0644), 0);
    const mode_t mask = ::umask(0022);
    const auto r = AccountSetCreator::create(setPath(), target(), QString());
    ::umask(mask);
    // The umask belongs to the whole process, so it is put back before this check, which may leave
    // the test early.
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target()).constData(), &st), 0);
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(NewAccountSetTest, ExistingTargetIsNeverOverwritten)
{
    PELVAN_FILE_SET_ONLY();
    QFile existing(target());
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    // Closing flushes the bytes to disk before create looks at the path. The object is reused
    // afterwards to read them back.
    existing.close();
    const auto r = AccountSetCreator::create(setPath(), target(), QString());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("文件已经存在！新建账套不成功"));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("keep me"));
    // The template as its own target is an existing file too, and must be refused likewise.
    EXPECT_FALSE(AccountSetCreator::create(setPath(), setPath(), QString()).ok);
}

// A name that leads to a named pipe is refused for what it is, and no copy is begun.
TEST_F(NewAccountSetTest, ANamedPipeIsNoPlaceForANewSet)
{
    PELVAN_FILE_SET_ONLY();
    // No process holds the other end, so a plain blocking open of the pipe would wait without end.
    // The refusal must come from looking at the file's type first.
    ASSERT_EQ(::mkfifo(QFile::encodeName(target()).constData(), 0600), 0);
    const QStringList before = filesInFolder();
    const auto r = AccountSetCreator::create(setPath(), target(), QString());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("不能新建账套“%1”：它是命名管道，不是普通文件。新建账套不成功，请另取一个文件名。").arg(target()));
    EXPECT_EQ(filesInFolder(), before);
}

TEST_F(NewAccountSetTest, MissingTemplateStopsBeforeCopying)
{
    PELVAN_FILE_SET_ONLY();
    const auto r = AccountSetCreator::create(QDir(folder()).filePath(QStringLiteral("none.qv")), target(), QString());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("模板文件不存在,请重新安装系统或将系统自带的模板文件拷贝安装目录下面!"));
    // The target must not even exist as an empty file after this refusal.
    EXPECT_FALSE(QFile::exists(target()));
}

TEST_F(NewAccountSetTest, FailedResetLeavesNoFileBehind)
{
    PELVAN_FILE_SET_ONLY();
    // The template still exists and opens, so create gets past the checks above and fails only
    // when the reset needs this table. The checkpoint then carries the drop into the main file.
    db().execute(QStringLiteral("DROP TABLE tblStockBal"));
    db().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QStringList before = filesInFolder();
    const auto r = AccountSetCreator::create(setPath(), target(), QString());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message, QStringLiteral("账套新建成功！"));
    EXPECT_FALSE(QFile::exists(target()));
    // Comparing the whole listing also finds a partial copy left under some other name, which the
    // check on the target alone would miss.
    EXPECT_EQ(filesInFolder(), before);
}

} // namespace
