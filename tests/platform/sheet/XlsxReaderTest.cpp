#include "platform/sheet/XlsxReader.h"
#include "tests/platform/sheet/ZipWorkbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A workbook as other programs write it: rich-text shared strings with phonetic runs, inline
// strings, numbers, booleans, formula results, cells without references and a sheet part
// that is not named after its position.
void writeWorkbook(const QString& path)
{
    zipbook::write(path, {
        {"xl/workbook.xml",
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="货品" sheetId="1" r:id="rId7"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId7" Type="worksheet" Target="/xl/worksheets/goods.xml"/></Relationships>)"},
        {"xl/sharedStrings.xml",
         R"(<sst><si><t>代码</t></si><si><r><t>螺</t></r><r><t xml:space="preserve">丝 M3</t></r><rPh><t>ラ</t></rPh></si></sst>)"},
        {"xl/worksheets/goods.xml",
         R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c></row>)"
         R"(<row r="3"><c t="inlineStr"><is><t>inline</t></is></c><c><v>12.5</v></c><c t="b"><v>1</v></c><c r="AA3" t="str"><f>A1</f><v>代码</v></c></row></sheetData></worksheet>)"},
    });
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

TEST(XlsxReaderTest, HostileFilesAreRefusedWithTheirCauseNeverExhaustingMemory)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        zipbook::Entries entries;
        quint32 declaredSheetSize;   // 0: as written
        const char* cause;           // empty: reads
    };
    const Case cases[] = {
        {"inline texts, no shared strings", zipbook::oneSheet(zipbook::inlineRow(1, {QStringLiteral("代码")})), 0, ""},
        {"a sheet that unpacks to gigabytes", zipbook::oneSheet(zipbook::inlineRow(1, {QStringLiteral("代码")})),
         0xF0000000u, "解压后过大"},
        {"a row beyond the sheet", zipbook::oneSheet(R"(<row r="99999999"><c><v>1</v></c></row>)"), 0, "超出工作表的范围"},
        {"a column beyond the sheet", zipbook::oneSheet(R"(<row r="1"><c r="ZZZZZ1"><v>1</v></c></row>)"), 0, "不在工作表的范围内"},
        {"a cell before any row", zipbook::oneSheet(R"(<c r="A0"><v>1</v></c>)"), 0, "不在工作表的范围内"},
        {"cells spread far apart", zipbook::oneSheet([] {
             QByteArray xml;
             for (int row = 1; row <= 400; ++row)
                 xml += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"XFD" + QByteArray::number(row) + "\"><v>1</v></c></row>";
             return xml;
         }()), 0, "工作表过大"},
        {"broken XML", zipbook::oneSheet(R"(<row r="1"><c><v>1</v></row>)"), 0, "已损坏"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("%1.xlsx").arg(++n));
        zipbook::write(path, c.entries);
        if (c.declaredSheetSize)
            zipbook::declareUnpackedSize(path, "xl/worksheets/sheet1.xml", c.declaredSheetSize);
        sheet::XlsxReader reader;
        QString error;
        ASSERT_TRUE(reader.open(path, &error)) << c.what << ": " << error.toStdString();
        const std::optional<sheet::SheetTable> table = reader.sheet(QStringLiteral("Sheet1"), &error);
        if (QByteArray(c.cause).isEmpty()) {
            ASSERT_TRUE(table) << c.what << ": " << error.toStdString();
            EXPECT_EQ(table->cell(0, 0), QStringLiteral("代码")) << c.what;
        } else {
            EXPECT_FALSE(table) << c.what;
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.cause))) << c.what << ": " << error.toStdString();
        }
    }

    // A text file named .xlsx, and a workbook whose shared strings would unpack to gigabytes.
    QFile csv(dir.filePath(QStringLiteral("goods.xlsx")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("代码,名称\n0101,螺丝\n");
    csv.close();
    const QString bomb = dir.filePath(QStringLiteral("bomb.xlsx"));
    zipbook::Entries entries = zipbook::oneSheet({});
    entries.append(std::pair<QByteArray, QByteArray>("xl/sharedStrings.xml", "<sst/>"));
    zipbook::write(bomb, entries);
    zipbook::declareUnpackedSize(bomb, "xl/sharedStrings.xml", 0xF0000000u);
    const std::pair<QString, const char*> refused[] = {{csv.fileName(), "不是 Excel 工作簿"}, {bomb, "解压后过大"}};
    for (const auto& [path, cause] : refused) {
        sheet::XlsxReader reader;
        QString error;
        EXPECT_FALSE(reader.open(path, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(cause))) << error.toStdString();
        EXPECT_TRUE(reader.sheetNames().isEmpty());
    }
}

} // namespace
