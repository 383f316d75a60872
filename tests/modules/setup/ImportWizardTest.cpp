#include "modules/setup/BasicDataExport.h"
#include "modules/setup/clsTAVOSetup.h"
#include "modules/setup/frmErrorMessage.h"
#include "modules/setup/frmInOutport.h"
#include "platform/sheet/XlsxReader.h"
#include "platform/sheet/XlsxWriter.h"
#include "platform/ui/FlexGrid.h"
#include "tests/modules/setup/SetupFixture.h"
#include "tests/platform/sheet/ZipWorkbook.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

class ImportWizardTest : public SetupFixture {
protected:
    static void choose(QComboBox* list, const QString& name)
    {
        list->setCurrentIndex(list->findText(name));
        ASSERT_GE(list->currentIndex(), 0) << name.toStdString();
    }

    // From the welcome page to the import page, for `className` and the file `path`.
    void toImportPage(frmInOutport& w, const QString& className, const QString& path, bool overwrite = false)
    {
        w.next();
        w.optIn->setChecked(true);
        w.next();
        ASSERT_EQ(w.currentPage(), frmInOutport::ImportPage);
        choose(w.PC1, className);
        (overwrite ? w.OptImportMode2 : w.OptImportMode1)->setChecked(true);
        prompts.answerFile(path);
        w.cmdInButton_Click();
    }

    QStringList column(ui::FlexGrid* grid, int col)
    {
        QStringList out;
        for (int row = 1; row < grid->rowCount(); ++row)
            out << grid->text(row, col);
        return out;
    }
};

TEST_F(ImportWizardTest, ExportChangeAndImportBackWithTheFailedRowsListed)
{
    frmInOutport w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("基础数据导入导出向导"));
    EXPECT_EQ(w.PC0->count(), 7);
    w.next();
    w.next();
    ASSERT_EQ(w.currentPage(), frmInOutport::ExportPage);
    choose(w.PC0, QStringLiteral("货品"));

    // Without a file the export is refused and the wizard stays.
    w.next();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("请输入引出文件名称!"));
    EXPECT_EQ(w.currentPage(), frmInOutport::ExportPage);
    const QString path = folder() + QStringLiteral("/货品");
    prompts.answerFile(path);
    w.cmdOutButton_Click();
    EXPECT_EQ(w.txtOutFileName->text(), path + QStringLiteral(".xlsx"));
    w.next();
    EXPECT_EQ(w.currentPage(), frmInOutport::ProgressPage);
    EXPECT_EQ(w.Label7->text(), QStringLiteral("导出完成,共导出34条数据"));

    // The operator changes the file: a new name, a new opening quantity, a row with an unknown unit.
    sheet::XlsxReader reader;
    ASSERT_TRUE(reader.open(path + QStringLiteral(".xlsx")));
    sheet::SheetTable table = *reader.sheet(QStringLiteral("Sheet1"));
    int row = 1;
    while (row < table.rowCount() && table.cell(row, 0) != QLatin1String("0101"))
        ++row;
    ASSERT_LT(row, table.rowCount());
    table.setCell(row, 1, QStringLiteral("贴片电阻（新）"));
    table.setCell(row, 10, QStringLiteral("250"));
    table.appendRow({QStringLiteral("0999"), QStringLiteral("新货"), QString(), QStringLiteral("线材"), QString(), QStringLiteral("吨")});
    const QString changed = folder() + QStringLiteral("/改过的货品.xlsx");
    ASSERT_TRUE(sheet::XlsxWriter::write(changed, {table}));

    // Back from the progress page returns to the export page, then to the choice.
    w.back();
    EXPECT_EQ(w.currentPage(), frmInOutport::ExportPage);
    w.back();
    w.back();
    ASSERT_EQ(w.currentPage(), frmInOutport::Welcome);
    toImportPage(w, QStringLiteral("货品"), changed, true);
    w.next();
    ASSERT_EQ(w.currentPage(), frmInOutport::Mapping);
    EXPECT_EQ(w.importMode(), 0);
    EXPECT_EQ(w.Label8->text(), QStringLiteral("货品的字段"));
    EXPECT_EQ(w.PC2->currentText(), QStringLiteral("Sheet1"));
    EXPECT_EQ(column(w.fps2, 1).first(), QStringLiteral("代码"));
    EXPECT_EQ(column(w.fps2, 1).size(), 12);
    EXPECT_EQ(column(w.fps3, 0).mid(2, 2), (QStringList{QStringLiteral("是否为分类"), QStringLiteral("所属分类")}));
    EXPECT_EQ(column(w.fps3, 0).last(), QStringLiteral("初始金额"));

    // 上移 on the first row and 下移 on the last change nothing; a move down and up restores the order.
    const QStringList order = column(w.fps2, 2);
    w.fps2->setCurrentRow(1);
    w.cmdUp_Click();
    w.fps2->setCurrentRow(12);
    w.cmdDown_Click();
    w.fps2->setCurrentRow(3);
    w.cmdDown_Click();
    EXPECT_EQ(w.fps2->currentRow(), 4);
    EXPECT_EQ(column(w.fps2, 2).at(3), order.at(2));
    w.cmdUp_Click();
    EXPECT_EQ(column(w.fps2, 2), order);

    w.next();
    ASSERT_EQ(w.currentPage(), frmInOutport::ProgressPage);
    EXPECT_EQ(w.Label7->text(), QStringLiteral("导入完成，其中34条正确，1条失败"));
    EXPECT_TRUE(w.cmdError->isVisibleTo(&w));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fname || '/' || fqty FROM icitem WHERE fitemid = 13")).toString(),
              QStringLiteral("贴片电阻（新）/250.0"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fqty FROM tblTimeStock WHERE fitemid = 13")).toDouble(),
              250 + db().scalar(QStringLiteral("SELECT total(CASE WHEN h.ftrantype = 3 THEN -e.fqty ELSE e.fqty END) "
                                               "FROM icstockbillentry AS e JOIN icstockbill AS h ON h.finterid = e.finterid "
                                               "WHERE e.fitemid = 13 AND h.fcancellation = 0")).toDouble());

    // Run again: the entries gather in the error window, which only hides when closed.
    w.back();
    ASSERT_EQ(w.currentPage(), frmInOutport::Mapping);
    w.next();
    int shown = 0;
    prompts.onDialog(QStringLiteral("frmErrorMessage"), [&](QDialog& d) {
        shown = int(static_cast<frmErrorMessage&>(d).entries().size());
        static_cast<frmErrorMessage&>(d).cmdXPClose_Click();
        return 1;
    });
    w.cmdError_Click();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(w.errorWindow()->entries(), (QStringList{QStringLiteral("行号：36  计量单位输入不正确"),
                                                       QStringLiteral("行号：36  计量单位输入不正确")}));
}

TEST_F(ImportWizardTest, HostileFilesGiveAClearMessageOrAWholeImport)
{
    const QString csv = folder() + QStringLiteral("/供应商.xlsx");
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("代码,名称\nS1,供应商\n");
    }
    const QByteArray rows = zipbook::inlineRow(1, {QStringLiteral("代码"), QStringLiteral("名称")})
        + zipbook::inlineRow(2, {QStringLiteral("S901"), QStringLiteral("内联供应商")});
    const QString inlineOnly = folder() + QStringLiteral("/内联.xlsx");
    zipbook::write(inlineOnly, zipbook::oneSheet(rows));
    const QString bomb = folder() + QStringLiteral("/炸弹.xlsx");
    zipbook::write(bomb, zipbook::oneSheet(rows));
    zipbook::declareUnpackedSize(bomb, "xl/worksheets/sheet1.xml", 0xF0000000u);

    struct Case { QString path; int page; const char* message; const char* status; };
    const Case cases[] = {
        {csv, frmInOutport::ImportPage, "不是 Excel 工作簿", ""},
        {bomb, frmInOutport::Mapping, "解压后过大", ""},
        {inlineOnly, frmInOutport::ProgressPage, "", "导入完成，其中1条正确，0条失败"},
    };
    for (const Case& c : cases) {
        prompts.clear();
        frmInOutport w;
        toImportPage(w, QStringLiteral("供应商"), c.path);
        w.next();
        if (c.page == frmInOutport::ProgressPage)
            w.next();
        EXPECT_EQ(w.currentPage(), c.page) << c.path.toStdString();
        if (c.page == frmInOutport::Mapping) {
            // The sheet failed: nothing to arrange and no import to start.
            EXPECT_EQ(w.buffer().rowCount(), 0);
            EXPECT_EQ(w.fps2->rowCount(), 1);
            EXPECT_FALSE(w.nextButton()->isEnabled());
            EXPECT_EQ(w.fps3->rowCount(), 1 + 7);
        }
        if (QByteArray(c.message).isEmpty()) {
            EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
        } else {
            EXPECT_TRUE(prompts.lastMessage().contains(QString::fromUtf8(c.message))) << prompts.lastMessage().toStdString();
        }
        if (!QByteArray(c.status).isEmpty())
            EXPECT_EQ(w.Label7->text(), QString::fromUtf8(c.status));
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fname FROM tblSupply WHERE fnumber = 'S901'")).toString(), QStringLiteral("内联供应商"));
}

TEST_F(ImportWizardTest, ModuleClassOpensTheWizardForAnAdministratorOnly)
{
    QStringList opened;
    prompts.onDialog(QStringLiteral("frmInOutport"), [&](QDialog& d) {
        opened << d.windowTitle();
        return 0;
    });
    clsTAVOSetup setup;
    setup.imExportData(QStringLiteral("wrong code"));
    setup.imExportData(QString::fromLatin1(IclsTAVOSetup::ImExportDataCode));
    EXPECT_EQ(opened, QStringList{QStringLiteral("基础数据导入导出向导")});

    Session s = session();
    s.gUserType = 0;
    publishSession(s);
    setup.imExportData(QString::fromLatin1(IclsTAVOSetup::ImExportDataCode));
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("您无此权限！请与系统管理员联系"));
    EXPECT_EQ(opened.size(), 1);
}

} // namespace
