#include "SelfReportFixture.h"

#include "modules/selfreport/ReportKeyStore.h"
#include "modules/selfreport/frmReportKey.h"
#include "modules/selfreport/frmReportKeyPro.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/grid/SpreadGrid.h"

namespace {

using selfreport::state;
using Sheet = frmReportKeyPro;

class ReportKeyWindowsTest : public SelfReportFixture {
protected:
    int keyRows() { return db().scalar(QStringLiteral("SELECT count(*) FROM tblReportKey")).toInt(); }
    static void choose(frmReportKeyPro& editor, int row, int index)
    {
        editor.sheet()->setComboIndex(row, Sheet::ValueCol, index);
        editor.fps1_ComboCloseUp(row, Sheet::ValueCol, index);
    }
    static void type(frmReportKeyPro& editor, const QString& key, const QString& caption)
    {
        editor.sheet()->setText(Sheet::KeyRow, Sheet::ValueCol, key);
        editor.sheet()->setText(Sheet::CaptionRow, Sheet::ValueCol, caption);
    }
    static void press(QWidget& window, const char* key)
    {
        window.findChild<ui::KeyedToolBar*>()->byKey(QLatin1String(key))->trigger();
    }
};

TEST_F(ReportKeyWindowsTest, ANewKeySavedTwiceIsAddedOnceThenChanged)
{
    state().intKeyEditMode = 0;
    frmReportKeyPro editor;
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("报表关键字新增"));
    ui::SpreadGrid& sheet = *editor.sheet();
    EXPECT_EQ(sheet.text(Sheet::SourceRow, Sheet::ValueCol), QStringLiteral("手工录入"));
    EXPECT_EQ(sheet.text(Sheet::TypeRow, Sheet::ValueCol), QStringLiteral("字符串"));
    EXPECT_TRUE(sheet.isRowHidden(Sheet::ItemClassRow));
    EXPECT_TRUE(sheet.isRowHidden(Sheet::BasicClassRow));

    const int before = keyRows();
    type(editor, QStringLiteral("  @数量 "), QStringLiteral(" 数量 "));
    choose(editor, Sheet::TypeRow, 0);
    press(editor, "Save");
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("保存成功!"));
    EXPECT_EQ(state().intKeyEditMode, 1);
    const qint64 id = state().lngCurrentKeyId;
    EXPECT_EQ(id, 3);
    press(editor, "Save");
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("数据修改成功!"));
    EXPECT_EQ(keyRows(), before + 1);
    const ReportKey stored = *reportkeys::read(db(), id);
    EXPECT_EQ(stored.fkey, QStringLiteral("@数量"));
    EXPECT_EQ(stored.fkeyName, QStringLiteral("数量"));
    EXPECT_EQ(stored.fFieldType, 1);
    EXPECT_EQ(stored.fitemclassid, 0);
    EXPECT_EQ(stored.fNumberName, 0);

    // New empties key and caption and adds again; Copy keeps everything.
    press(editor, "New");
    EXPECT_EQ(sheet.text(Sheet::KeyRow, Sheet::ValueCol), QString());
    EXPECT_EQ(sheet.text(Sheet::TypeRow, Sheet::ValueCol), QStringLiteral("数字型"));
    type(editor, QStringLiteral("@数量"), QStringLiteral("重复"));
    press(editor, "Save");
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("关键字已经存在!"));
    EXPECT_EQ(state().intKeyEditMode, 0);
    press(editor, "Copy");
    sheet.setText(Sheet::KeyRow, Sheet::ValueCol, QStringLiteral("@单价"));
    press(editor, "Save");
    EXPECT_EQ(keyRows(), before + 2);
    EXPECT_EQ(reportkeys::read(db(), id)->fkeyName, QStringLiteral("数量"));
}

TEST_F(ReportKeyWindowsTest, BlankKeyOrCaptionIsRefused)
{
    const struct {
        const char* key;
        const char* caption;
        const char* message;
    } cases[] = {{"   ", "标题", "请输入关键字!"}, {"@k", "  ", "请输入关键字名称!"}};
    state().intKeyEditMode = 0;
    for (const auto& c : cases) {
        frmReportKeyPro editor;
        type(editor, QString::fromUtf8(c.key), QString::fromUtf8(c.caption));
        EXPECT_FALSE(editor.save());
        EXPECT_EQ(prompts.lastMessage(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(keyRows(), 2);
}

TEST_F(ReportKeyWindowsTest, TheSourceDecidesWhichRowsShowAndWhatIsStored)
{
    state().intKeyEditMode = 0;
    frmReportKeyPro editor;
    ui::SpreadGrid& sheet = *editor.sheet();
    choose(editor, Sheet::SourceRow, 1);
    EXPECT_FALSE(sheet.isRowHidden(Sheet::ItemClassRow));
    EXPECT_TRUE(sheet.isRowHidden(Sheet::BasicClassRow));
    EXPECT_TRUE(sheet.isRowHidden(Sheet::TypeRow));
    EXPECT_EQ(sheet.text(Sheet::ItemClassRow, Sheet::ValueCol), QStringLiteral("客户"));
    choose(editor, Sheet::ItemClassRow, 2);
    EXPECT_EQ(sheet.text(Sheet::ItemClassRow, Sheet::CodeCol), QStringLiteral("3"));
    sheet.setText(Sheet::ItemClassRow, Sheet::TakeCol, QStringLiteral("名称"));
    type(editor, QStringLiteral("@货品"), QStringLiteral("货品"));
    ASSERT_TRUE(editor.save());
    ReportKey stored = *reportkeys::read(db(), state().lngCurrentKeyId);
    EXPECT_EQ(stored.ftypeid, 1);
    EXPECT_EQ(stored.fitemclassid, 3);
    EXPECT_EQ(stored.fFieldType, 3);
    EXPECT_EQ(stored.fNumberName, 2);

    choose(editor, Sheet::SourceRow, 2);
    EXPECT_TRUE(sheet.isRowHidden(Sheet::ItemClassRow));
    EXPECT_FALSE(sheet.isRowHidden(Sheet::BasicClassRow));
    EXPECT_EQ(sheet.text(Sheet::BasicClassRow, Sheet::CodeCol), QStringLiteral("100"));
    ASSERT_TRUE(editor.save());
    stored = *reportkeys::read(db(), state().lngCurrentKeyId);
    EXPECT_EQ(stored.ftypeid, 2);
    EXPECT_EQ(stored.fitemclassid, 100);
    EXPECT_EQ(stored.fNumberName, 1);

    choose(editor, Sheet::SourceRow, 0);
    EXPECT_TRUE(sheet.isRowHidden(Sheet::BasicClassRow));
    EXPECT_FALSE(sheet.isRowHidden(Sheet::TypeRow));
    EXPECT_EQ(sheet.text(Sheet::TypeRow, Sheet::ValueCol), QStringLiteral("数字型"));

    // A group without classes leaves nothing to pick from.
    db().execute(QStringLiteral("DELETE FROM tblItemClass WHERE fitemtype = '1'"));
    frmReportKeyPro empty;
    choose(empty, Sheet::SourceRow, 2);
    type(empty, QStringLiteral("@空"), QStringLiteral("空"));
    EXPECT_FALSE(empty.save());
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("请选择基础资料类别!"));
}

TEST_F(ReportKeyWindowsTest, AStoredKeyOpensAsStoredAndSavesUnchanged)
{
    db().execute(QStringLiteral("INSERT INTO tblReportKey VALUES (5, '@部门', '部门', 1, 5, 3, 2)"));
    state().intKeyEditMode = 1;
    state().lngCurrentKeyId = 5;
    frmReportKeyPro editor;
    ui::SpreadGrid& sheet = *editor.sheet();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("报表关键字修改"));
    EXPECT_EQ(sheet.text(Sheet::SourceRow, Sheet::ValueCol), QStringLiteral("核算项目"));
    EXPECT_EQ(sheet.text(Sheet::ItemClassRow, Sheet::ValueCol), QStringLiteral("部门"));
    EXPECT_EQ(sheet.text(Sheet::ItemClassRow, Sheet::TakeCol), QStringLiteral("名称"));
    EXPECT_FALSE(sheet.isRowHidden(Sheet::ItemClassRow));
    sheet.setText(Sheet::KeyRow, Sheet::ValueCol, QStringLiteral("@开始日期"));
    EXPECT_FALSE(editor.save());
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("关键字已经存在!"));
    sheet.setText(Sheet::KeyRow, Sheet::ValueCol, QStringLiteral("@部门"));
    EXPECT_TRUE(editor.save());
    const ReportKey stored = *reportkeys::read(db(), 5);
    EXPECT_EQ(stored.fitemclassid, 5);
    EXPECT_EQ(stored.fNumberName, 2);
    EXPECT_EQ(keyRows(), 3);
}

TEST_F(ReportKeyWindowsTest, TheListShowsEveryKeyNullCodesAsEmpty)
{
    db().execute(QStringLiteral("INSERT INTO tblReportKey VALUES (3, '@x', '空', NULL, NULL, NULL, NULL), "
                                "(4, '@g', '货品', 1, 3, 3, 1), (5, '@o', '其它', 2, 100, 3, 2)"));
    frmReportKey list;
    ui::FlexGrid& grid = *list.list();
    ASSERT_EQ(grid.rowCount(), 6);
    EXPECT_EQ(grid.text(0, 3), QStringLiteral("类据来源"));
    const QStringList expected[] = {
        {QStringLiteral("手工录入"), QString(), QStringLiteral("日期型")},
        {QString(), QString(), QString()},
        {QStringLiteral("核算项目"), QStringLiteral("货品代码"), QStringLiteral("字符型")},
        {QStringLiteral("基础资料"), QStringLiteral("其它名称"), QStringLiteral("字符型")},
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((QStringList{grid.text(i + 2, 3), grid.text(i + 2, 4), grid.text(i + 2, 5)}), expected[i]) << i;

    // Changing opens the editor on the key; closing it reads the list again.
    grid.setCurrentRow(4);
    prompts.onDialog(QStringLiteral("frmReportKeyPro"), [](QDialog& dialog) {
        auto& editor = static_cast<frmReportKeyPro&>(dialog);
        editor.sheet()->setText(Sheet::CaptionRow, Sheet::ValueCol, QStringLiteral("商品"));
        editor.save();
        return int(QDialog::Rejected);
    });
    press(list, "Update");
    EXPECT_EQ(state().lngCurrentKeyId, 4);
    EXPECT_EQ(grid.text(4, 2), QStringLiteral("商品"));

    grid.setCurrentRow(3);
    prompts.answer(ui::Answer::Yes);
    press(list, "Delete");
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("删除成功!"));
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(grid.text(3, 1), QStringLiteral("@g"));
    EXPECT_FALSE(reportkeys::read(db(), 3));
}

} // namespace
