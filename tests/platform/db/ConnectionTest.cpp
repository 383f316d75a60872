#include "platform/db/AccountSetLock.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionHolder.h"
#include "platform/db/DbError.h"
#include "platform/db/file/FileIdentity.h"
#include "platform/db/SqlFunctions.h"
#include "tests/support/OtherProgram.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include "platform/db/file/SqliteConnection.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("test.qv"));
        c = db::Connection::open(path, nullptr, db::Connection::OpenMode::CreateIfMissing);
        ASSERT_TRUE(c);
        c->execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, qty REAL, data BLOB)"));
    }
    int count(db::Connection& conn) { return conn.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(); }

    QTemporaryDir dir;
    QString path;
    db::ConnectionPtr c;
};

TEST_F(ConnectionTest, BoundTextComesBackUnchanged)
{
    const QStringList values = {QStringLiteral("O'Neil"), QStringLiteral("50%_off"), QStringLiteral("x -- y"),
                                QStringLiteral("a; DROP TABLE t; --"), QStringLiteral("采购入库单「测试」"),
                                QStringLiteral("' or 1=1 --"), QString(QLatin1String(""))};
    for (int i = 0; i < values.size(); ++i)
        c->execute(QStringLiteral("INSERT INTO t (id, name) VALUES (?, ?)"), {i, values.at(i)});
    for (int i = 0; i < values.size(); ++i) {
        const QVariant v = c->scalar(QStringLiteral("SELECT name FROM t WHERE name = ?"), {values.at(i)});
        EXPECT_EQ(v.toString(), values.at(i));
        EXPECT_FALSE(v.isNull()) << "empty text must not read as NULL";
    }
    EXPECT_EQ(count(*c), values.size());
}

TEST_F(ConnectionTest, NullStaysDistinctFromEmptyAndTypesRoundTrip)
{
    c->execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)"), {1, QVariant(), 2.5, QByteArray("\0\1\2", 3)});
    db::Recordset rs = c->query(QStringLiteral("SELECT * FROM t"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_TRUE(rs.isNull(QStringLiteral("NAME")));
    EXPECT_EQ(rs.text(QStringLiteral("name")), QString());
    EXPECT_DOUBLE_EQ(rs.number(QStringLiteral("Qty")), 2.5);
    EXPECT_EQ(rs.value(QStringLiteral("data")).toByteArray(), QByteArray("\0\1\2", 3));
    EXPECT_THROW(rs.value(QStringLiteral("missing")), db::DbError);
}

TEST_F(ConnectionTest, RecordsetBrowsesBothWays)
{
    for (int i = 1; i <= 3; ++i)
        c->execute(QStringLiteral("INSERT INTO t (id) VALUES (?)"), {i});
    db::Recordset rs = c->query(QStringLiteral("SELECT id FROM t ORDER BY id"));
    EXPECT_EQ(rs.recordCount(), 3);
    QList<int> seen;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        seen << int(rs.integer(QStringLiteral("id")));
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
    rs.moveLast();
    EXPECT_EQ(rs.integer(QStringLiteral("id")), 3);
    rs.movePrevious();
    rs.movePrevious();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    db::Recordset empty = c->query(QStringLiteral("SELECT id FROM t WHERE id > 10"));
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
}

TEST_F(ConnectionTest, FailedStatementInTransactionLeavesFileUnchanged)
{
    c->execute(QStringLiteral("INSERT INTO t (id, name) VALUES (1, 'keep')"));
    try {
        db::Transaction tx(*c);
        c->execute(QStringLiteral("UPDATE t SET name = 'changed'"));
        c->execute(QStringLiteral("INSERT INTO t (id) VALUES (2)"));
        c->execute(QStringLiteral("INSERT INTO t (id) VALUES (2)"));   // duplicate key
        tx.commit();
        FAIL() << "the duplicate insert should have thrown";
    } catch (const db::DbError&) {
    }
    db::ConnectionPtr other = db::Connection::open(path);
    EXPECT_EQ(count(*other), 1);
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT name FROM t")).toString(), QStringLiteral("keep"));
    EXPECT_EQ(c->transactionDepth(), 0);
}

TEST_F(ConnectionTest, InnerRollbackKeepsOuterTransaction)
{
    db::Transaction outer(*c);
    c->execute(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
    {
        db::Transaction inner(*c);
        c->execute(QStringLiteral("INSERT INTO t (id) VALUES (2)"));
    }   // rolled back: only the inner insert goes
    EXPECT_EQ(c->transactionDepth(), 1);
    outer.commit();
    EXPECT_EQ(count(*db::Connection::open(path)), 1);
}

TEST_F(ConnectionTest, NestedHolderUseNeverClosesTheOuterConnection)
{
    db::ConnectionHolder holder;
    ASSERT_TRUE(holder.acquire(path));
    db::Connection* outer = holder.get();
    outer->begin();
    outer->execute(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
    {
        db::ConnectionScope inner(holder, path);
        ASSERT_TRUE(inner.ok());
        EXPECT_EQ(&inner.connection(), outer);
    }   // the inner routine's close
    ASSERT_TRUE(holder.isOpen());
    EXPECT_EQ(holder->transactionDepth(), 1);
    outer->commit();
    holder.release();
    EXPECT_FALSE(holder.isOpen());
    EXPECT_EQ(count(*c), 1);
}

TEST_F(ConnectionTest, FailedOpenCachesNothing)
{
    db::ConnectionHolder holder;
    const QString later = dir.filePath(QStringLiteral("later.qv"));
    QString error;
    EXPECT_FALSE(holder.acquire(later, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(holder.isOpen());
    ASSERT_TRUE(QFile::copy(path, later));
    EXPECT_TRUE(holder.acquire(later));
    holder.release();
}

TEST_F(ConnectionTest, OpenRefusesMissingAndForeignFiles)
{
    QString error;
    EXPECT_FALSE(db::Connection::open(dir.filePath(QStringLiteral("none.qv")), &error));
    QFile junk(dir.filePath(QStringLiteral("junk.qv")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_FALSE(db::Connection::open(junk.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ConnectionTest, FailureTellsTheOperatorWhatHappenedAndKeepsTheSqlApart)
{
    c->execute(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
    const QString insert = QStringLiteral("INSERT INTO t (id) VALUES (1)");
    try {
        c->execute(insert);
        FAIL() << "the duplicate insert should have thrown";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.sql(), insert);
        EXPECT_FALSE(e.message().contains(QStringLiteral("INSERT")));
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("数据库操作失败"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(e.engineText()));
        EXPECT_EQ(QString::fromUtf8(e.what()), e.message());
        EXPECT_EQ(e.kind(), db::DbError::Kind::Failed);
    }
    c->execute(QStringLiteral("PRAGMA query_only = 1"));
    try {
        c->execute(QStringLiteral("INSERT INTO t (id) VALUES (2)"));
        FAIL() << "a write to a read-only connection should have thrown";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.kind(), db::DbError::Kind::ReadOnly);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("账套文件是只读的"))) << e.message().toStdString();
    }
}

TEST_F(ConnectionTest, AccountSetHeldByAnotherProgramIsToldApart)
{
    db::ConnectionPtr other = db::Connection::open(path);
    ASSERT_TRUE(other);
    other->begin();
    other->execute(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
    sqlite3_busy_timeout(static_cast<db::SqliteConnection&>(*c).handle(), 0);
    try {
        c->begin();
        FAIL() << "the second writer should have been refused";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isBusy());
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("账套正被其他程序使用"))) << e.message().toStdString();
        EXPECT_EQ(e.sql(), QStringLiteral("BEGIN IMMEDIATE"));
    }
    EXPECT_EQ(c->transactionDepth(), 0);
    other->rollback();
}

// A program compacting or restoring the set holds it alone until its new file is in place:
// waiting for it is pointless, and a connection that opened the old file before finds the
// name on another file afterwards. Either is told as that program's work, neither as a busy
// nor as a read-only file.
TEST_F(ConnectionTest, MeetingAnotherProgramsCompactionIsToldAsSuch)
{
    const QString set = path;
    testing_support::OtherProgram replacing([set](const testing_support::OtherProgram::Say& say) {
        static const auto claim = db::AccountSetLock::take(set, db::AccountSetLock::Kind::Exclusive);
        static const db::ConnectionPtr hold = db::Connection::open(set);
        hold->begin();
        say(claim ? "alone" : "refused");
    });
    ASSERT_EQ(replacing.next(), QByteArray("alone"));
    const auto toldAsCompaction = [](const std::function<void()>& work) {
        try {
            work();
            ADD_FAILURE() << "the work went through";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.kind(), db::DbError::Kind::Replacing) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("另一个程序正在整理压缩或恢复此账套"))) << e.message().toStdString();
        }
    };
    toldAsCompaction([&] { c->begin(); });
    EXPECT_EQ(c->transactionDepth(), 0);
    replacing.kill();

    // The replacing program leaves the file out of WAL mode while it holds it, then renames
    // its new file over it.
    c->query(QStringLiteral("PRAGMA journal_mode=DELETE"));
    const QString copy = dir.filePath(QStringLiteral("new.qv"));
    ASSERT_TRUE(QFile::copy(path, copy));
    ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
    toldAsCompaction([&] { c->execute(QStringLiteral("INSERT INTO t (id) VALUES (1)")); });
    // A new connection works in the new file.
    EXPECT_EQ(db::Connection::open(path)->execute(QStringLiteral("INSERT INTO t (id) VALUES (1)")), 1);
}

// A connection writes only while the name it opened still leads to the file it opened: a write
// after the file was renamed, given a second name and lost the first, or replaced under its
// name would land in a log beside the old name that no later reader of the file sees. Each is
// rolled back and told; the file keeps what it had.
TEST_F(ConnectionTest, NoWriteCommitsOnceTheNameLeadsElsewhere)
{
    const QString renamed = dir.filePath(QStringLiteral("renamed.qv"));
    const QString kept = dir.filePath(QStringLiteral("kept.qv"));
    const QString other = dir.filePath(QStringLiteral("other.qv"));
    const auto rename = [](const QString& from, const QString& to) {
        return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    };
    struct Case {
        const char* what;
        std::function<bool()> move;   // moves the file away from `path`
        QString now;                  // where the file is afterwards
    };
    const Case cases[] = {
        {"renamed", [&] { return rename(path, renamed); }, renamed},
        {"given a second name, the first removed",
         [&] { return ::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) == 0 && QFile::remove(path); },
         kept},
        {"replaced under its name", [&] { return rename(path, renamed) && QFile::copy(renamed, other) && rename(other, path); }, renamed},
    };
    const QString moved = QStringLiteral("账套文件“%1”在使用期间被移动、改名或删除了，这次的操作没有保存。"
                                         "请退出后通过账套文件现在的名字重新登录，再做一次。")
                              .arg(path);
    c.reset();
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        db::ConnectionPtr working = db::Connection::open(path);
        ASSERT_TRUE(working);
        working->execute(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
        {
            db::Transaction tx(*working);
            working->execute(QStringLiteral("INSERT INTO t (id) VALUES (2)"));
            ASSERT_TRUE(one.move());
            try {
                tx.commit();
                ADD_FAILURE() << "the transaction committed";
            } catch (const db::DbError& e) {
                EXPECT_EQ(e.message(), moved);
            }
        }
        EXPECT_EQ(working->transactionDepth(), 0);
        // A statement outside any transaction is a transaction of its own.
        try {
            working->execute(QStringLiteral("INSERT INTO t (id) VALUES (3)"));
            ADD_FAILURE() << "the statement committed";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.message(), moved);
        }
        working.reset();
        EXPECT_EQ(db::Connection::open(one.now)->scalar(QStringLiteral("SELECT group_concat(id) FROM t")).toString(),
                  QStringLiteral("1"));
        // Back under its name, the file takes writes again.
        QFile::remove(path);
        ASSERT_TRUE(rename(one.now, path));
        EXPECT_EQ(db::Connection::open(path)->execute(QStringLiteral("DELETE FROM t")), 1);
    }
}

// A commit is reported done only once it is copied from the log beside the set's name into
// the file, which a program reading the set as it was before holds back. Moved once reported,
// the commit goes along with the file; moved while the commit waits to be copied, the commit
// is told to be looked for. Either way it is in the file under its new name.
TEST_F(ConnectionTest, ACommitIsInTheFileBeforeItIsReported)
{
    c->execute(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
    c.reset();
    for (const bool movedWhileWaiting : {false, true}) {
        SCOPED_TRACE(movedWhileWaiting ? "moved while the commit waits" : "moved once it is reported");
        const QString set = dir.filePath(QStringLiteral("set%1.qv").arg(movedWhileWaiting));
        const QString renamed = dir.filePath(QStringLiteral("renamed%1.qv").arg(movedWhileWaiting));
        ASSERT_TRUE(QFile::copy(path, set));
        const auto rename = [&] {
            return std::rename(QFile::encodeName(set).constData(), QFile::encodeName(renamed).constData()) == 0;
        };
        db::ConnectionPtr working = db::Connection::open(set);
        ASSERT_TRUE(working);
        // Reads the set as it was until the commit shows, moving the file first when told.
        testing_support::OtherProgram reader([&](const testing_support::OtherProgram::Say& say) {
            const db::ConnectionPtr reading = db::Connection::open(set);
            const db::ConnectionPtr looking = db::Connection::open(set);
            reading->beginSnapshot();
            say("reading");
            while (count(*looking) == 1)
                ::usleep(1000);
            say(movedWhileWaiting && rename() ? "moved" : "seen");
            reading->rollback();
        });
        ASSERT_EQ(reader.next(), QByteArray("reading"));
        try {
            working->execute(QStringLiteral("INSERT INTO t (id) VALUES (2)"));
            EXPECT_FALSE(movedWhileWaiting) << "the commit was reported done";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.message(), db::FileIdentity::movedWhileSaving(set));
        }
        EXPECT_EQ(reader.next(), movedWhileWaiting ? QByteArray("moved") : QByteArray("seen"));
        reader.kill();
        if (!movedWhileWaiting)
            ASSERT_TRUE(rename());
        working.reset();
        EXPECT_EQ(db::Connection::open(renamed)->scalar(QStringLiteral("SELECT group_concat(id) FROM t")).toString(),
                  QStringLiteral("1,2"));
    }
}

// Nothing but a regular file is opened: a named pipe would wait for a writer, a device is no
// set. Either is refused for what it is, a symbolic link to one as well.
TEST_F(ConnectionTest, WhatIsNoRegularFileIsRefusedForWhatItIs)
{
    const QString pipe = dir.filePath(QStringLiteral("pipe.qv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = dir.filePath(QStringLiteral("device.qv"));
    ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(device).constData()), 0);
    struct Case {
        QString file;
        const char* is;
    };
    for (const Case& one : {Case{pipe, "命名管道"}, Case{device, "字符设备"}, Case{dir.path(), "一个文件夹"}}) {
        for (const auto mode : {db::Connection::OpenMode::ExistingFile, db::Connection::OpenMode::CreateIfMissing,
                                db::Connection::OpenMode::ReadOnly}) {
            QString error;
            EXPECT_FALSE(db::Connection::open(one.file, &error, mode));
            EXPECT_TRUE(error.startsWith(QStringLiteral("无法打开“%1”：它是%2").arg(one.file, QString::fromUtf8(one.is))))
                << error.toStdString();
        }
        QString refusal;
        EXPECT_FALSE(db::AccountSetLock::take(one.file, db::AccountSetLock::Kind::Shared, &refusal));
        EXPECT_TRUE(refusal.contains(QStringLiteral("不是"))) << refusal.toStdString();
        EXPECT_FALSE(QFileInfo::exists(db::AccountSetLock::lockFilePath(one.file))) << one.file.toStdString();
    }
}

TEST_F(ConnectionTest, FilesThatAreNoAccountSetAreRefusedUnchanged)
{
    struct Case {
        const char* name;
        QByteArray content;
        const char* says;
    };
    const QList<Case> cases{
        {"empty.qv", QByteArray(), "是空文件"},
        {"junk.qv", QByteArray(4096, 'x'), "不是账套文件"},
        {"short.qv", QByteArray("SQLite"), "不是账套文件"},
    };
    for (const Case& one : cases) {
        const QString file = dir.filePath(QLatin1String(one.name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(one.content);
        out.close();
        QString error;
        EXPECT_FALSE(db::Connection::open(file, &error)) << one.name;
        EXPECT_TRUE(error.contains(QString::fromUtf8(one.says))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("不存在"))) << error.toStdString();
        QFile back(file);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), one.content) << one.name;
        EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal"))) << one.name;
    }
    QString error;
    EXPECT_FALSE(db::Connection::open(dir.filePath(QStringLiteral("none.qv")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("账套文件不存在："))) << error.toStdString();
}

TEST_F(ConnectionTest, DatabaseWithoutTheRequiredTableIsRefusedUnchanged)
{
    const QString foreign = dir.filePath(QStringLiteral("foreign.db"));
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_exec(raw, "CREATE TABLE notes (x)", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    QString error;
    EXPECT_FALSE(db::Connection::open(foreign, &error, db::Connection::OpenMode::ExistingFile,
                                      QStringLiteral("tblSystemInfo")));
    EXPECT_TRUE(error.contains(QStringLiteral("不是本程序的账套文件"))) << error.toStdString();
    db::ConnectionPtr plain = db::Connection::open(path, &error, db::Connection::OpenMode::ExistingFile,
                                                   QStringLiteral("t"));
    EXPECT_TRUE(plain);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "delete");
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

TEST_F(ConnectionTest, FileNameThatLooksLikeAConnectionStringOpensAsItself)
{
    const QString odd = dir.filePath(QStringLiteral("a;pwd=x.qv"));
    c->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    ASSERT_TRUE(QFile::copy(path, odd));
    db::ConnectionPtr conn = db::Connection::open(odd);
    ASSERT_TRUE(conn);
    conn->execute(QStringLiteral("INSERT INTO t (id) VALUES (7)"));
    EXPECT_EQ(conn->filePath(), odd);
    EXPECT_EQ(count(*db::Connection::open(odd)), 1);
    EXPECT_EQ(count(*c), 0);
}

TEST_F(ConnectionTest, ReadOnlyOpenReadsAFileAndLeavesItAsItWas)
{
    c->execute(QStringLiteral("INSERT INTO t (id, name) VALUES (1, 'kept')"));
    c->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // A copy kept in WAL mode and one in rollback mode, named with the characters a URI gives
    // meaning to, both read-only to their owner.
    const QString wal = dir.filePath(QStringLiteral("备份?mode=rw#1%41.qvb"));
    const QString rollback = dir.filePath(QStringLiteral("rollback&immutable=0.qvb"));
    ASSERT_TRUE(QFile::copy(path, wal));
    ASSERT_TRUE(QFile::copy(path, rollback));
    db::Connection::open(rollback)->query(QStringLiteral("PRAGMA journal_mode=DELETE"));
    for (const QString& file : {wal, rollback}) {
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        const QDateTime modified = QFileInfo(file).lastModified();
        {
            QString error;
            db::ConnectionPtr reader = db::Connection::open(file, &error, db::Connection::OpenMode::ReadOnly);
            ASSERT_TRUE(reader) << error.toStdString();
            EXPECT_EQ(reader->filePath(), file);
            EXPECT_EQ(reader->scalar(QStringLiteral("SELECT name FROM t WHERE id = 1")).toString(), QStringLiteral("kept"));
            try {
                reader->execute(QStringLiteral("INSERT INTO t (id) VALUES (2)"));
                ADD_FAILURE() << "a read-only connection wrote";
            } catch (const db::DbError& e) {
                EXPECT_EQ(e.kind(), db::DbError::Kind::ReadOnly);
            }
        }
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before) << file.toStdString();
        EXPECT_EQ(QFileInfo(file).lastModified(), modified);
        // The folder can be written, yet the read leaves nothing beside the file.
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFile::exists(file + QLatin1String(suffix))) << file.toStdString() << suffix;
    }
}

TEST_F(ConnectionTest, TwoProcessesCommitToOneFile)
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty())
        GTEST_SKIP() << "the sqlite3 command is not installed";
    c->execute(QStringLiteral("INSERT INTO t (id, name) VALUES (1, 'ours')"));
    QProcess other;
    other.start(sqlite, {QStringLiteral("-cmd"), QStringLiteral(".timeout 5000"), path,
                         QStringLiteral("INSERT INTO t (id, name) VALUES (2, 'theirs');")});
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    db::Transaction tx(*c);
    c->execute(QStringLiteral("INSERT INTO t (id, name) VALUES (3, 'ours again')"));
    tx.commit();
    EXPECT_EQ(count(*c), 3);
}

TEST_F(ConnectionTest, SchemaChecksForNamesFromData)
{
    EXPECT_TRUE(c->tableExists(QStringLiteral("T")));
    EXPECT_FALSE(c->tableExists(QStringLiteral("t; drop table t")));
    EXPECT_TRUE(c->columnExists(QStringLiteral("t"), QStringLiteral("QTY")));
    EXPECT_FALSE(c->columnExists(QStringLiteral("t"), QStringLiteral("qty2")));
    EXPECT_EQ(db::Connection::quoteName(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

// The columns read are kept between reads: whatever changed the tables meanwhile, a read gives
// what the engine would read at that moment.
TEST_F(ConnectionTest, ColumnsReadFollowEveryChangeOfTheTables)
{
    const QStringList first = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("qty"), QStringLiteral("data")};
    EXPECT_EQ(c->columnsOf(QStringLiteral("t")), first);
    EXPECT_EQ(c->columnsOf(QStringLiteral("t")), first);

    // Another program adds a column.
    {
        const db::ConnectionPtr other = db::Connection::open(path);
        ASSERT_TRUE(other);
        other->execute(QStringLiteral("ALTER TABLE t ADD COLUMN extra TEXT"));
    }
    const QStringList second = first + QStringList{QStringLiteral("extra")};
    EXPECT_EQ(c->columnsOfEach({QStringLiteral("t"), QStringLiteral("T")}), (QList<QStringList>{second, second}));

    // Changes undone, each seen while its transaction lasts and gone after, though the two
    // leave the set's schema at the same version.
    for (const QString& added : {QStringLiteral("undone"), QStringLiteral("other")}) {
        {
            db::Transaction tx(*c);
            c->execute(QStringLiteral("ALTER TABLE t ADD COLUMN %1 TEXT").arg(added));
            EXPECT_EQ(c->columnsOf(QStringLiteral("t")), second + QStringList{added});
        }
    }
    EXPECT_EQ(c->columnsOf(QStringLiteral("t")), second);

    // A temporary table of the same name comes first for the engine, and so here.
    c->execute(QStringLiteral("CREATE TEMP TABLE t (own INTEGER)"));
    EXPECT_EQ(c->columnsOf(QStringLiteral("t")), QStringList{QStringLiteral("own")});
    c->execute(QStringLiteral("DROP TABLE temp.t"));
    EXPECT_EQ(c->columnsOf(QStringLiteral("t")), second);

    // A change of where temporary tables are kept closes them (an import keeps them in memory);
    // the next look must neither crash nor miss a temporary table made after it.
    c->setTuning(QStringLiteral("temp_store"), 2);
    EXPECT_EQ(c->columnsOf(QStringLiteral("t")), second);
    c->execute(QStringLiteral("CREATE TEMP TABLE t (own INTEGER)"));
    EXPECT_EQ(c->columnsOf(QStringLiteral("t")), QStringList{QStringLiteral("own")});
}

TEST_F(ConnectionTest, SqlFunctionsTheViewsNeed)
{
    struct Case { const char* sql; QVariant expected; };
    const Case cases[] = {
        {"SELECT \"isnull\"(NULL)", 1},
        {"SELECT \"isnull\"('')", 0},
        {"SELECT \"isnull\"(NULL, 5)", 5},
        {"SELECT year('2024-05-31')", 2024},
        {"SELECT month('2024-05-31 10:00:00')", 5},
        {"SELECT day('2024-05-31')", 31},
        {"SELECT year('garbage') IS NULL", 1},
        {"SELECT round(2.5)", 3.0},
        {"SELECT round(3.5)", 4.0},
        {"SELECT round(0.125, 2)", 0.13},
        {"SELECT round(0.135, 2)", 0.14},
        {"SELECT round(-2.5)", -3.0},
        {"SELECT round(1.2345, 3)", 1.235},
        {"SELECT round(2.675, 2)", 2.68},
        {"SELECT round(332.25 / 2, 2)", 166.13},
    };
    for (const Case& k : cases) {
        const QVariant v = c->scalar(QString::fromLatin1(k.sql));
        EXPECT_DOUBLE_EQ(v.toDouble(), k.expected.toDouble()) << k.sql;
    }
}

TEST(QuoteIsNullCalls, RewritesCallsOutsideLiteralsOnly)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"select isnull(a,0) from t", "select \"isnull\"(a,0) from t"},
        {"select ISNULL (a) from t where b isnull", "select \"isnull\"(a) from t where b isnull"},
        {"select 'isnull(x)' , myisnull(a)", "select 'isnull(x)' , myisnull(a)"},
        {"select \"isnull\"(a)", "select \"isnull\"(a)"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(db::quoteIsNullCalls(QString::fromLatin1(k.in)), QString::fromLatin1(k.out)) << k.in;
}

// Figures shown are rounded half away from zero on the decimal they read as, whatever binary
// double holds them.
TEST(RoundHalfAway, RoundsTheDecimalTheValueReadsAs)
{
    struct Case { double value; int decimals; double expected; };
    const Case cases[] = {
        {332.25 / 2, 2, 166.13}, {2.675, 2, 2.68}, {-2.675, 2, -2.68}, {1.005, 2, 1.01}, {0.125, 2, 0.13},
        {2.5, 0, 3}, {-2.5, 0, -3}, {1.2345, 3, 1.235}, {99.995, 2, 100}, {-0.004, 2, 0}, {3000000, 2, 3000000},
        {0.1 + 0.2, 2, 0.3}, {10.0 / 3, 2, 3.33}, {1.234, 5, 1.234}, {123456.785, 2, 123456.79}, {1e20, 2, 1e20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::roundHalfAway(c.value, c.decimals), c.expected) << c.value << " at " << c.decimals;
    EXPECT_FALSE(std::signbit(db::roundHalfAway(-0.004, 2))) << "no -0 to show as -0.00";
    EXPECT_TRUE(std::isnan(db::roundHalfAway(std::nan(""), 2)));
    EXPECT_EQ(db::roundHalfAway(-std::numeric_limits<double>::infinity(), 2), -std::numeric_limits<double>::infinity());
}

// Figures the books work out carry the noise of their binary form and of the sums that made
// them; the first 15 significant digits are the figure, and the half is judged on them.
TEST(RoundHalfAway, JudgesTheHalfOnFifteenSignificantDigits)
{
    struct Case { double value; int decimals; double expected; };
    const Case cases[] = {
        {0.7 * 1.5, 2, 1.05}, {1.1149999999999998, 2, 1.12}, {-1.1149999999999998, 2, -1.12}, {1.1149999999, 2, 1.11},
        {20.0 / 15, 9, 1.333333333}, {4.0 / 6, 9, 0.666666667}, {0.0000000025, 9, 0.000000003}, {0.005, 2, 0.01},
        {0.0049, 2, 0}, {0.0004, 2, 0}, {999999999999.995, 2, 1000000000000}, {2.5, -1, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::roundHalfAway(c.value, c.decimals), c.expected) << c.value << " at " << c.decimals;
}

// Next to a power of ten the first of the 15 digits moves: the double just below
// 999999999999999.5 is 999999999999999.375, whose 15 digits are 999999999999999; the one just
// below 0.001 reads as 0.00100000000000000 and rounds up to it; one just above 1000 is 1000.
// A whole number keeps its 15 digits, and one of 16 is judged on its first 15 as any figure.
TEST(RoundHalfAway, FindsTheFifteenDigitsNextToAPowerOfTen)
{
    struct Case { double value; int decimals; double expected; };
    const Case cases[] = {
        {std::nextafter(999999999999999.5, 0.0), 2, 999999999999999}, {std::nextafter(999999999999999.5, 0.0), 0, 999999999999999},
        {999999999999999.0, 2, 999999999999999}, {std::nextafter(0.001, 0.0), 3, 0.001}, {std::nextafter(0.001, 0.0), 9, 0.001},
        {-std::nextafter(0.001, 0.0), 5, -0.001}, {std::nextafter(1000.0, 2000.0), 2, 1000}, {99999.99999999999, 9, 100000},
        {9.999999999999999e-10, 9, 0.000000001}, {0.0000000005, 9, 0.000000001}, {0.0000000004999, 9, 0},
        {-999999999999999.0, 0, -999999999999999}, {-1234567890123456.0, 0, -1234567890123460},
        {4503599627370497.0, 2, 4503599627370500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::roundHalfAway(c.value, c.decimals), c.expected) << c.value << " at " << c.decimals;
}

} // namespace
