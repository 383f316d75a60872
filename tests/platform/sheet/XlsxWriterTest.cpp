/*
 * The tests write tables with XlsxWriter and check the result in two ways: read back through
 * XlsxReader, and by looking at the XML inside the zip. The second is needed because the reader
 * returns text for every cell, which hides whether the file holds a number or a string. The tests
 * of failed writes check the error and also what is left on disk.
 */
#include "platform/sheet/XlsxReader.h"
#include "platform/sheet/XlsxWriter.h"
#include "tests/platform/sheet/UnwritableFolder.h"
#include "tests/platform/sheet/ZipWorkbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using sheet::SheetTable;

// Sets no heading rows and no number columns; a test that wants number cells sets them on the
// table it gets back.
SheetTable table(const QString& name, const QList<QStringList>& rows)
{
    SheetTable t(name);
    for (const QStringList& row : rows)
        t.appendRow(row);
    return t;
}

// The test framework makes a new fixture for each test, so each has an empty folder of its own,
// removed with its contents afterwards. File names can repeat between tests.
class XlsxWriterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(XlsxWriterTest, EveryCellReadsBackAsWrittenOnItsSheet)
{
    // The values are ones a careless writer would change: "000123" and "12.50" lose zeros as
    // numbers, "=1+1" could turn into a formula, and a&<b>"' breaks the XML unless escaped. The
    // empty row in Second must keep its place, or the "x" at index 2 would move up.
    const QList<SheetTable> sheets = {
        table(QStringLiteral("序时簿"), {{QString(), QString(), QStringLiteral("单据编号"), QStringLiteral("数量")},
                                         {QStringLiteral("1"), QStringLiteral("CGRK000012"), QStringLiteral("000123"), QStringLiteral("12.50")},
                                         {QStringLiteral("2"), QString(), QStringLiteral("=1+1"), QStringLiteral("-3")},
                                         {QString(), QString(), QStringLiteral("合计"), QStringLiteral("9.5")}}),
        table(QStringLiteral("Second"), {{QStringLiteral("a&<b>\"'")}, {}, {QString(), QStringLiteral("x")}}),
    };
    QString error;
    ASSERT_TRUE(sheet::XlsxWriter::write(path(QStringLiteral("out.xlsx")), sheets, &error)) << error.toStdString();

    sheet::XlsxReader reader;
    ASSERT_TRUE(reader.open(path(QStringLiteral("out.xlsx")), &error)) << error.toStdString();
    EXPECT_EQ(reader.sheetNames(), QStringList({QStringLiteral("序时簿"), QStringLiteral("Second")}));
    for (const SheetTable& written : sheets) {
        const std::optional<SheetTable> read = reader.sheet(written.name(), &error);
        ASSERT_TRUE(read) << error.toStdString();
        for (int r = 0; r < written.rowCount(); ++r)
            for (int c = 0; c < written.columnCount(); ++c)
                EXPECT_EQ(read->cell(r, c), written.cell(r, c)) << r << "," << c;
    }
    // Cells are strings with the text format, so "000123" and "=1+1" stay text in a spreadsheet.
    EXPECT_TRUE(zipbook::read(path(QStringLiteral("out.xlsx")), "xl/styles.xml").contains("numFmtId=\"49\""));
    // The first sheet is the one that holds "=1+1", so a formula element would show up in this
    // part.
    EXPECT_FALSE(zipbook::read(path(QStringLiteral("out.xlsx")), "xl/worksheets/sheet1.xml").contains("<f>"));
}

TEST_F(XlsxWriterTest, AFailedWriteLeavesNoFileAndKeepsAnOldOne)
{
    const QString target = path(QStringLiteral("keep.xlsx"));
    QString error;
    ASSERT_TRUE(sheet::XlsxWriter::write(target, {table(QStringLiteral("Old"), {{QStringLiteral("old")}})}, &error));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    // Closed before the second write, then opened again below, so that the comparison reads what
    // is on disk by then.
    old.close();

    // A sheet name Excel refuses stops the write after the workbook was begun.
    EXPECT_FALSE(sheet::XlsxWriter::write(target, {table(QStringLiteral("bad[name]"), {{QStringLiteral("new")}})}, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), before);
    // Hidden files are listed too, so a temporary file left beside the target would be noticed
    // even if its name began with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("keep.xlsx")}));
}

TEST_F(XlsxWriterTest, AnUnwritableFolderGivesTheCause)
{
    // This brings a temporary folder of its own; the fixture's folder is not used here.
    const testing_support::UnwritableFolder folder;
    const QString target = folder.filePath(QStringLiteral("out.xlsx"));
    QString error;
    EXPECT_FALSE(sheet::XlsxWriter::write(target, {table(QStringLiteral("S"), {{QStringLiteral("x")}})}, &error));
    // Root, whom permissions do not hold back, meets a plain file where the folder should be.
    EXPECT_EQ(error, ::geteuid() == 0 ? QStringLiteral("路径中的某一级不是文件夹") : QStringLiteral("没有权限"));
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(XlsxWriterTest, NumberColumnsHoldNumberCellsBelowTheirHeadings)
{
    SheetTable t = table(QStringLiteral("S"), {{QStringLiteral("代码"), QStringLiteral("数量"), QStringLiteral("2026")},
                                               {QStringLiteral("0101"), QStringLiteral("12.50"), QStringLiteral("-3")},
                                               {QStringLiteral("0102"), QStringLiteral("-.5"), QStringLiteral("1e5")},
                                               {QStringLiteral("合计"), QStringLiteral("12"), QString()}});
    t.setHeadingRows(1);
    // Columns count from 0, so these are B and C. Column A is left as text for the sake of codes
    // such as "0101".
    t.setNumberColumn(1);
    t.setNumberColumn(2);
    const QString out = path(QStringLiteral("n.xlsx"));
    QString error;
    ASSERT_TRUE(sheet::XlsxWriter::write(out, {t}, &error)) << error.toStdString();
    const QHash<QString, QString> types = zipbook::cellTypes(out);
    // In a number column the text of each cell still decides: "-.5" passes as a plain decimal,
    // while "1e5" stays a string. C4 is empty and is left out of the list.
    const std::pair<const char*, const char*> expected[] = {
        {"A1", "s"}, {"B1", "s"}, {"C1", "s"},      // headings stay text, even one that looks like a number
        {"A2", "s"}, {"B2", "n"}, {"C2", "n"},      // a code keeps its leading zero as text
        {"A3", "s"}, {"B3", "n"}, {"C3", "s"},      // only plain decimals become numbers
        {"A4", "s"}, {"B4", "n"},
    };
    for (const auto& [cell, type] : expected)
        EXPECT_EQ(types.value(QString::fromLatin1(cell)), QString::fromLatin1(type)) << cell;

    sheet::XlsxReader reader;
    ASSERT_TRUE(reader.open(out));
    const std::optional<SheetTable> read = reader.sheet(QStringLiteral("S"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->cell(1, 0), QStringLiteral("0101"));
    // Compared as numbers because a number cell does not keep its spelling: "12.50" comes back
    // without its last zero. Both 12.5 and -0.5 are exact in binary, so plain equality holds.
    EXPECT_EQ(read->cell(1, 1).toDouble(), 12.5);
    EXPECT_EQ(read->cell(2, 1).toDouble(), -0.5);
    EXPECT_EQ(read->cell(1, 2), QStringLiteral("-3"));
}

} // namespace
