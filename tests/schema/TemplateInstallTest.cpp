#include "platform/db/Connection.h"
#include "schema/TemplateInstall.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

qint64 bills(const QString& path)
{
    return db::Connection::open(path)->scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong();
}

TEST(TemplateInstallTest, ABuildReplacesTheTemplateOnlyWhileNobodyHasWorkedInIt)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("演示账套.qv"));
    const QString stamp = dir.filePath(QStringLiteral("stamp"));
    schema::InstallOutcome out = schema::installTemplate(target, stamp);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.writtenTo, target);
    EXPECT_TRUE(out.note.isEmpty());

    // Unchanged since the build: rebuilt in place.
    out = schema::installTemplate(target, stamp);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.writtenTo, target);
    const qint64 built = bills(target);

    // Books entered there are kept; the fresh template goes beside them.
    db::Connection::open(target)->execute(QStringLiteral("DELETE FROM icstockbillentry"));
    db::Connection::open(target)->execute(QStringLiteral("DELETE FROM icstockbill"));
    out = schema::installTemplate(target, stamp);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.writtenTo, dir.filePath(QStringLiteral("演示账套(新模板).qv")));
    EXPECT_FALSE(out.note.isEmpty());
    EXPECT_EQ(bills(target), 0);
    EXPECT_EQ(bills(out.writtenTo), built);

    // Without a stamp nobody can tell what happened to the file: it stays.
    QFile::remove(stamp);
    out = schema::installTemplate(target, stamp);
    EXPECT_EQ(out.writtenTo, dir.filePath(QStringLiteral("演示账套(新模板).qv")));
    EXPECT_EQ(bills(target), 0);
}

} // namespace
