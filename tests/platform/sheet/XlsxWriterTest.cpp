#include "platform/sheet/XlsxReader.h"
#include "platform/sheet/XlsxWriter.h"
#include "tests/platform/sheet/UnwritableFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

using sheet::SheetTable;

SheetTable table(const QString& name, const QList<QStringList>& rows)
{
    SheetTable t(name);
    for (const QStringList& row : rows)
        t.appendRow(row);
    return t;
}

QByteArray entry(const QString& path, const char* name)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) == 0) {
        zip_file_t* file = zip_fopen(archive, name, 0);
        bytes.resize(qsizetype(stat.size));
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
    }
    zip_discard(archive);
    return bytes;
}

class XlsxWriterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(XlsxWriterTest, EveryCellReadsBackAsWrittenOnItsSheet)
{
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
    EXPECT_TRUE(entry(path(QStringLiteral("out.xlsx")), "xl/styles.xml").contains("numFmtId=\"49\""));
    EXPECT_FALSE(entry(path(QStringLiteral("out.xlsx")), "xl/worksheets/sheet1.xml").contains("<f>"));
}

TEST_F(XlsxWriterTest, AFailedWriteLeavesNoFileAndKeepsAnOldOne)
{
    const QString target = path(QStringLiteral("keep.xlsx"));
    QString error;
    ASSERT_TRUE(sheet::XlsxWriter::write(target, {table(QStringLiteral("Old"), {{QStringLiteral("old")}})}, &error));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();

    // A sheet name Excel refuses stops the write after the workbook was begun.
    EXPECT_FALSE(sheet::XlsxWriter::write(target, {table(QStringLiteral("bad[name]"), {{QStringLiteral("new")}})}, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("keep.xlsx")}));
}

TEST_F(XlsxWriterTest, AnUnwritableFolderGivesTheCause)
{
    const testing_support::UnwritableFolder folder;
    const QString target = folder.filePath(QStringLiteral("out.xlsx"));
    QString error;
    EXPECT_FALSE(sheet::XlsxWriter::write(target, {table(QStringLiteral("S"), {{QStringLiteral("x")}})}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
