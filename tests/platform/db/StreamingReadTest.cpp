/*
 * Reads a small SQLite table row by row through a callback and checks the result against an
 * ordinary query. Each test gets a new file with three rows, in which NULLs stand in different
 * columns. The tests cover the values and their order, reads nested in a callback, errors from the
 * statement or the callback, and the memory map that reads go through.
 */
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/PragmaScope.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class StreamingReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        c = db::Connection::open(dir.filePath(QStringLiteral("stream.qv")), nullptr,
                                 db::Connection::OpenMode::CreateIfMissing);
        ASSERT_TRUE(c);
        c->execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, code TEXT, qty REAL, note TEXT)"));
        c->execute(QStringLiteral("INSERT INTO t VALUES (1, '01', 2.5, NULL), (2, '02', NULL, 'x'), (3, '03', 7, 'abc')"));
    }

    // Declared before the connection, so it is destroyed after it: the file is closed before its
    // folder is removed.
    QTemporaryDir dir;
    db::ConnectionPtr c;
};

TEST_F(StreamingReadTest, RowsArriveInOrderWithTheValuesOfAQuery)
{
    const db::Recordset all = c->query(QStringLiteral("SELECT * FROM t ORDER BY id"));
    QList<QVariantList> streamed;
    const qint64 count = c->forEachRow(QStringLiteral("SELECT * FROM t ORDER BY id"), {}, [&](const db::RowView& row) {
        QVariantList values;
        for (int i = 0; i < row.fieldCount(); ++i)
            values << row.value(i);
        streamed << values;
    });
    EXPECT_EQ(count, 3);
    EXPECT_EQ(streamed, all.rows());
}

TEST_F(StreamingReadTest, TypedReadsTreatNullAsEmptyAndZero)
{
    QStringList notes;
    QList<double> quantities;
    c->forEachRow(QStringLiteral("SELECT qty, note FROM t WHERE id <= ? ORDER BY id"), {2}, [&](const db::RowView& row) {
        // The column is found whatever the case of its name: the table calls it qty.
        const int qty = row.column(QStringLiteral("QTY"));
        notes << row.text(row.indexOf(QStringLiteral("note")));
        quantities << row.number(qty);
        // This row's quantity is already in the list, so a size of 2 means the second row, whose
        // qty is NULL; it was read as 0.
        EXPECT_EQ(row.isNull(qty), quantities.size() == 2);
    });
    EXPECT_EQ(notes, (QStringList{QString(), QStringLiteral("x")}));
    EXPECT_EQ(quantities, (QList<double>{2.5, 0.0}));
}

TEST_F(StreamingReadTest, TheCallbackMayRunTheSameStatementAgain)
{
    const QString sql = QStringLiteral("SELECT id FROM t ORDER BY id");
    int inner = 0;
    const qint64 outer = c->forEachRow(sql, {}, [&](const db::RowView&) {
        // Each of the three outer rows runs the same text over all three rows, 3 x 3 = 9. Were the
        // statement shared with the outer read, its position would be lost.
        inner += int(c->forEachRow(sql, {}, [](const db::RowView&) {}));
        c->query(sql);
    });
    EXPECT_EQ(outer, 3);
    EXPECT_EQ(inner, 9);
}

TEST_F(StreamingReadTest, ErrorsReachTheCallerAndLeaveTheConnectionUsable)
{
    EXPECT_THROW(c->forEachRow(QStringLiteral("SELECT nothing FROM t"), {}, [](const db::RowView&) {}), db::DbError);
    // Only id is selected, so asking for code throws inside the callback, and that error passes
    // out through the read.
    EXPECT_THROW(c->forEachRow(QStringLiteral("SELECT id FROM t"), {}, [](const db::RowView& row) { row.column(QStringLiteral("code")); }),
                 db::DbError);
    // A placeholder left without a value is an error, not a NULL.
    EXPECT_THROW(c->forEachRow(QStringLiteral("SELECT id FROM t WHERE id = ?"), {}, [](const db::RowView&) {}), db::DbError);
    // A callback that throws half way ends the read; the table is not left locked.
    EXPECT_THROW(c->forEachRow(QStringLiteral("SELECT id FROM t"), {}, [](const db::RowView&) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
    EXPECT_EQ(c->execute(QStringLiteral("DELETE FROM t WHERE id = 3")), 1);
}

TEST_F(StreamingReadTest, ConnectionsReadThroughAMemoryMapAndALargePageCache)
{
    EXPECT_GT(c->scalar(QStringLiteral("PRAGMA mmap_size")).toLongLong(), 0);
    // SQLite takes a negative cache_size as KiB, so -8192 or lower means at least 8 MiB.
    EXPECT_LE(c->scalar(QStringLiteral("PRAGMA cache_size")).toLongLong(), -8192);
}

TEST_F(StreamingReadTest, APragmaScopeLeavesTheMapOnlyForItsScope)
{
    // Kept to compare with later: the scope must restore the connection's own size, not some
    // default.
    const qint64 mapped = c->scalar(QStringLiteral("PRAGMA mmap_size")).toLongLong();
    {
        const db::PragmaScope reads(*c, QStringLiteral("mmap_size"), 0);
        EXPECT_EQ(c->scalar(QStringLiteral("PRAGMA mmap_size")).toLongLong(), 0);
        // Rows must still be readable with the map off; the ids add up to 1 + 2 + 3 = 6.
        qint64 sum = 0;
        c->forEachRow(QStringLiteral("SELECT id FROM t"), {}, [&sum](const db::RowView& row) { sum += row.integer(0); });
        EXPECT_GT(sum, 0);
    }
    EXPECT_EQ(c->scalar(QStringLiteral("PRAGMA mmap_size")).toLongLong(), mapped);
}

} // namespace
