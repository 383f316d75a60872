#include "platform/sheet/XlsxReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// A workbook as other programs write it: rich-text shared strings with phonetic runs, inline
// strings, numbers, booleans, formula results, cells without references and a sheet part
// that is not named after its position.
void writeWorkbook(const QString& path)
{
    const QList<std::pair<const char*, QByteArray>> parts = {
        {"xl/workbook.xml",
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="货品" sheetId="1" r:id="rId7"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId7" Type="worksheet" Target="/xl/worksheets/goods.xml"/></Relationships>)"},
        {"xl/sharedStrings.xml",
         R"(<sst><si><t>代码</t></si><si><r><t>螺</t></r><r><t xml:space="preserve">丝 M3</t></r><rPh><t>ラ</t></rPh></si></sst>)"},
        {"xl/worksheets/goods.xml",
         R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c></row>)"
         R"(<row r="3"><c t="inlineStr"><is><t>inline</t></is></c><c><v>12.5</v></c><c t="b"><v>1</v></c><c r="AA3" t="str"><f>A1</f><v>代码</v></c></row></sheetData></worksheet>)"},
    };
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const auto& [name, bytes] : parts) {
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
}

TEST(XlsxReaderTest, ReadsTheCellKindsOtherProgramsWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.xlsx"));
    writeWorkbook(path);
    sheet::XlsxReader reader;
    QString error;
    ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
    ASSERT_EQ(reader.sheetNames(), QStringList{QStringLiteral("货品")});
    const std::optional<sheet::SheetTable> goods = reader.sheet(QStringLiteral("货品"), &error);
    ASSERT_TRUE(goods) << error.toStdString();

    struct Case { int row, col; const char* text; };
    const Case cases[] = {
        {0, 0, "代码"}, {0, 1, ""}, {0, 2, "螺丝 M3"}, {1, 0, ""},
        {2, 0, "inline"}, {2, 1, "12.5"}, {2, 2, "1"}, {2, 26, "代码"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(goods->cell(k.row, k.col), QString::fromUtf8(k.text)) << k.row << "," << k.col;
    EXPECT_FALSE(reader.sheet(QStringLiteral("missing"), &error));
}

TEST(XlsxReaderTest, RefusesWhatIsNotAWorkbook)
{
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("text.xlsx")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a zip");
    text.close();
    sheet::XlsxReader reader;
    QString error;
    EXPECT_FALSE(reader.open(text.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(reader.open(dir.filePath(QStringLiteral("missing.xlsx")), &error));
    EXPECT_TRUE(reader.sheetNames().isEmpty());
}

} // namespace
