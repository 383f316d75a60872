/*
 * Runs the export and replace commands of the bill print window against a real template row and
 * compares the bytes in tblBillPrint with those on disk. A test selects the row of a kind in the
 * grid, queues the file dialog's answer in prompts, calls the menu handler, then checks the last
 * message and the stored content. The row and the answer must both be set before the handler runs.
 * The database, the session and the test folder come from the base fixture.
 */
#include "MainWindowFixture.h"

#include "app/admin/frmBillPrint.h"
#include "common/PrintTemplateStore.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/support/SystemWords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class BillPrintTest : public MainWindowFixture {
protected:
    QByteArray stored(int kind)
    {
        // No stored value reads as an empty array, the same as empty content.
        return PrintTemplateStore::storedContent(db(), PrintTemplateStore::Table::Bill, kind).value_or(QByteArray());
    }
    int rowOfKind(frmBillPrint& w, int kind)
    {
        // The search starts below row 0 and reads the kind as a number from column 0; -1 means not
        // listed, so callers test for a row above 0.
        for (int row = 1; row < w.vsf1()->rowCount(); ++row)
            if (w.vsf1()->text(row, 0).toInt() == kind)
                return row;
        return -1;
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder() + QLatin1Char('/') + name;
        // The file is closed, and its bytes flushed, when f goes out of scope, so the caller can
        // hand the path on at once.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(BillPrintTest, TheNewKindsTemplatesAreOfferedOnlyWhileTheSetKeepsAllItsKinds)
{
    {
        frmBillPrint off;
        EXPECT_GT(rowOfKind(off, 1), 0);
        EXPECT_EQ(rowOfKind(off, 4), -1);
    }
    // The changed session has to be published before the second window is built.
    Session allKinds = session();
    allKinds.gDefaultStockId = 1;
    publishSession(allKinds);
    frmBillPrint on;
    EXPECT_GT(rowOfKind(on, 4), 0);
}

TEST_F(BillPrintTest, ExportReplaceAndRefusalOfAFileTheKitCannotLoad)
{
    // Added before the window is built so that its grid lists kind 1000; a row already there is
    // kept.
    db().execute(QStringLiteral("INSERT INTO tblBillPrint (ftypeid, fFileName, fViewName, fcontent) "
                                "VALUES (1000, 'x', 'v', ?) ON CONFLICT (ftypeid) DO NOTHING"),
                 {QByteArray("{}")});
    frmBillPrint w;
    const int row = rowOfKind(w, 1);
    ASSERT_GT(row, 0);
    EXPECT_EQ(w.vsf1()->text(rowOfKind(w, 1000), 1), QStringLiteral("库存台账"));
    EXPECT_EQ(w.vsf1()->text(row, 1), QStringLiteral("采购入库单"));
    const QByteArray original = stored(1);
    const QString viewName = db().scalar(QStringLiteral("SELECT fViewName FROM tblBillPrint WHERE ftypeid = 1")).toString();

    w.vsf1()->setCurrentRow(row);
    const QString exported = folder() + QStringLiteral("/out.grf");
    prompts.answerFile(exported);
    w.MenuExportModule_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("模板导出成功!"));
    EXPECT_EQ(read(exported), original);

    prompts.answerFile(write(QStringLiteral("bad.grf"), "not a template"));
    w.MenuReplaceModule_Click();
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("该文件不是有效的打印模板"))) << prompts.lastMessage().toStdString();
    EXPECT_EQ(stored(1), original);

    // A valid file goes in byte for byte under its own name; the view name stays.
    QByteArray changed = original;
    // The extra newline makes the bytes differ from the original, so the later comparison shows
    // that the new file was stored.
    changed.append('\n');
    prompts.answerFile(write(QStringLiteral("新模板.grf"), changed));
    w.MenuReplaceModule_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("模板文件替换成功!"));
    EXPECT_EQ(stored(1), changed);
    EXPECT_EQ(db().query(QStringLiteral("SELECT fFileName, fViewName FROM tblBillPrint WHERE ftypeid = 1")).rows().first(),
              (QVariantList{QStringLiteral("新模板.grf"), viewName}));

    // Cancelled dialogs change nothing.
    prompts.answerFile(QString());
    w.MenuReplaceModule_Click();
    prompts.answerFile(QString());
    w.MenuExportModule_Click();
    // Compared with changed, not original, because the replacement above has already gone through.
    EXPECT_EQ(stored(1), changed);
}

// A template file the system refuses is named, with the system's reason in Chinese.
TEST_F(BillPrintTest, ARefusedTemplateFileIsToldWhy)
{
    frmBillPrint w;
    w.vsf1()->setCurrentRow(rowOfKind(w, 1));
    const QByteArray original = stored(1);
    // The folder "missing" is not created here, so the export has nowhere to write.
    const QString missing = QDir(folder()).filePath(QStringLiteral("missing/out.grf"));
    struct Case {
        void (frmBillPrint::*command)();
        QString file;
        QString message;
    };
    const Case cases[] = {
        {&frmBillPrint::MenuExportModule_Click, missing,
         QStringLiteral("模板导出失败。\n无法写入文件“%1”：文件或文件夹不存在").arg(missing)},
        {&frmBillPrint::MenuReplaceModule_Click, folder(),
         QStringLiteral("模板文件替换失败，原模板保持不变。\n无法读取文件“%1”：它是一个文件夹，不是文件").arg(folder())},
    };
    for (const Case& c : cases) {
        prompts.answerFile(c.file);
        (w.*c.command)();
        EXPECT_EQ(prompts.lastMessage(), c.message);
        EXPECT_TRUE(testing_support::withoutSystemWords(prompts.lastMessage()));
    }
    EXPECT_EQ(stored(1), original);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

} // namespace
