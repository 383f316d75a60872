#include "billframe/editor/frmMainBill.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "platform/ui/widgets/StatusPanels.h"
#include "tests/billframe/BillFixture.h"

#include <QTest>

namespace {

// A barcode scanner types as fast as a program: every key of the barcode and Enter, with no
// pause in which the window could show a list or answer a box.
void scan(frmMainBill& editor, const QString& barcode)
{
    QTest::keyClicks(editor.fps1->view(), barcode);
    QTest::keyClick(editor.fps1->view(), Qt::Key_Return);
}

class BillScanningTest : public BillFixture {
protected:
    static constexpr int Code = 1;
    static constexpr int Qty = 6;

    void SetUp() override
    {
        BillFixture::SetUp();
        // 0101 贴片电阻 an EAN-13, 0102 贴片电容 a Code 128.
        db().execute(QStringLiteral("UPDATE icitem SET fbarcode = '6901234567892' WHERE fnumber = '0101'"));
        db().execute(QStringLiteral("UPDATE icitem SET fbarcode = 'SHOP-14' WHERE fnumber = '0102'"));
    }

    // A new bill's editor, shown, in its first line's goods cell; the set keeps all its kinds or not.
    std::unique_ptr<frmMainBill> editorOnFirstLine(bool allKinds)
    {
        setSession([allKinds](Session& s) { s.gDefaultStockId = allKinds ? 52 : 0; });
        auto editor = std::make_unique<frmMainBill>(state);
        showEditor(*editor);
        EXPECT_TRUE(editor->fps1->setActiveCell(1, Code));
        return editor;
    }

    static QStringList lines(frmMainBill& editor, int rows)
    {
        QStringList out;
        for (int row = 1; row <= rows; ++row)
            out << editor.fps1->text(row, Code) + QLatin1Char('/')
                       + (editor.fps1->text(row, Qty).isEmpty() ? QString() : QString::number(editor.fps1->number(row, Qty)));
        return out;
    }
};

TEST_F(BillScanningTest, ScansFillLinesCountAgainAndRefuseUnknownCodesWithoutABox)
{
    const std::unique_ptr<frmMainBill> opened = editorOnFirstLine(true);
    frmMainBill& editor = *opened;

    scan(editor, QStringLiteral("6901234567892"));
    EXPECT_EQ(editor.fps1->activeRow(), 2) << "on to the next line's goods cell";
    EXPECT_EQ(editor.fps1->activeCol(), Code);
    EXPECT_EQ(editor.fps1->text(1, 2), QStringLiteral("贴片电阻"));

    scan(editor, QStringLiteral("6901234567892"));
    EXPECT_EQ(editor.fps1->activeRow(), 2) << "the line above counted once more; this line stays free";

    scan(editor, QStringLiteral("SHOP-14"));
    EXPECT_EQ(editor.fps1->activeRow(), 3);

    // Not known: said in the status bar (a box would take the next scan's Enter), the line as it was.
    scan(editor, QStringLiteral("9999999999994"));
    EXPECT_EQ(editor.fps1->activeRow(), 3);
    EXPECT_EQ(editor.fps1->activeCol(), Code);
    EXPECT_TRUE(editor.stb1->panelText(1).contains(QStringLiteral("9999999999994"))) << editor.stb1->panelText(1).toStdString();

    scan(editor, QStringLiteral("6901234567892"));
    EXPECT_EQ(editor.fps1->activeRow(), 4) << "not the line just above: a line of its own";
    EXPECT_EQ(lines(editor, 4), (QStringList{QStringLiteral("0101/2"), QStringLiteral("0102/1"), QStringLiteral("0101/1"),
                                             QStringLiteral("/")}));
    EXPECT_DOUBLE_EQ(editor.fps1->number(1, 8), 2 * editor.fps1->number(1, 7)) << "the amount follows the quantity";

    // A code typed as ever goes on in its own line, to its quantity.
    scan(editor, QStringLiteral("0103"));
    EXPECT_EQ(editor.fps1->activeRow(), 4);
    EXPECT_NE(editor.fps1->activeCol(), Code);
    EXPECT_EQ(editor.fps1->text(4, Qty), QString());
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
}

// Without the option a barcode is no code: the editor refuses it with its box, as it always has.
TEST_F(BillScanningTest, WithoutTheOptionABarcodeIsAnUnknownCode)
{
    const std::unique_ptr<frmMainBill> opened = editorOnFirstLine(false);
    frmMainBill& editor = *opened;
    scan(editor, QStringLiteral("6901234567892"));
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("录入错误!"))) << prompts.lastMessage().toStdString();
    EXPECT_EQ(editor.fps1->activeRow(), 1);
    EXPECT_EQ(editor.fps1->text(1, 2), QString());
}

} // namespace
