// A bill's 合计 is the sum of the amounts shown above it, in the editor as in the print and the
// journal, and it is what the stored lines add up to: three lines of 1.5 × 2.67 show 4.01 each
// (4.005 goes up), and 合计 12.03, where rounding the sum of 4.005s would give 12.02.
#include "billframe/journal/BillJournal.h"
#include "platform/report/Report.h"
#include "platform/ui/grid/DisplayFormat.h"
#include "tests/billframe/BillFixture.h"

#include <random>

namespace {

constexpr int Code = 1;
constexpr int Qty = 6;
constexpr int Price = 7;
constexpr int Amount = 8;

struct Typed {
    QString code;
    QString qty;
    QString price;
};

class EditorTotalsTest : public BillFixture {
protected:
    // Types the lines into a new inbound bill, checking each line shows `shown` as its amount.
    void typeLines(frmMainBill& editor, const QList<Typed>& lines, const QStringList& shown)
    {
        showEditor(editor);
        editor.td[1]->lineEdit()->setFocus();
        QTest::keyClicks(editor.td[1]->lineEdit(), QStringLiteral("02"));
        for (int i = 0; i < lines.size(); ++i) {
            typeInCell(editor, i + 1, Code, lines.at(i).code);
            typeInCell(editor, i + 1, Qty, lines.at(i).qty);
            typeInCell(editor, i + 1, Price, lines.at(i).price);
            EXPECT_EQ(editor.fps1->text(i + 1, Amount), shown.at(i)) << "line " << i + 1;
        }
    }

    // The stored lines' amounts added up, to the cent.
    QString storedSum(qint64 billId)
    {
        const double sum = db().scalar(QStringLiteral("SELECT total(famount) FROM icstockbillentry WHERE finterid = ?"), {billId}).toDouble();
        return QString::number(sum, 'f', 2);
    }

    // The 金额 column's 合计 in the journal of this one bill, as the journal shows it, without
    // the thousands marks.
    QString journalTotal(qint64 billId)
    {
        const JournalData data = BillJournal(db(), 1, QStringLiteral("vGIn")).load(SqlWhere{QStringLiteral(" AND finterid = ?"), {billId}});
        for (int c = 0; c < data.columns.size(); ++c)
            if (data.columns.at(c).field.compare(QLatin1String("famount"), Qt::CaseInsensitive) == 0)
                return ui::DisplayFormat::parse(data.columns.at(c).format).apply(data.totals.value(c)).remove(QLatin1Char(','));
        return QStringLiteral("no 金额 column");
    }

    // Whether the bill's print carries `total`, read without the thousands marks.
    static bool printed(frmMainBill& editor, const QString& total, QString* texts)
    {
        const std::unique_ptr<rk::Report> report = editor.initReport();
        if (!report)
            return false;
        report->generate();
        const QString page = report->pageTexts(1).join(QLatin1Char('|'));
        *texts = page;
        return page.split(QLatin1Char('|')).replaceInStrings(QStringLiteral(","), QString()).contains(total);
    }

    // Types, checks and saves a bill, then finds `total` as its 合计 everywhere it is shown.
    void expectTotalEverywhere(const QList<Typed>& lines, const QStringList& shown, const QString& total)
    {
        frmMainBill editor(state);
        typeLines(editor, lines, shown);
        EXPECT_EQ(editor.fps2->text(1, Amount), total);
        editor.MenuSave_Click();
        ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(QLatin1Char('|')).toStdString();
        const qint64 billId = editor.billId();
        EXPECT_EQ(storedSum(billId), total);
        EXPECT_EQ(journalTotal(billId), total);
        QString texts;
        EXPECT_TRUE(printed(editor, total, &texts)) << texts.toStdString();
        EXPECT_EQ(editor.fps2->text(1, Amount), total) << "after the save";
    }
};

TEST_F(EditorTotalsTest, ThreeLinesOfHalfACentUpAddUpAsTheyShow)
{
    const QList<Typed> lines{{QStringLiteral("0101"), QStringLiteral("1.5"), QStringLiteral("2.67")},
                             {QStringLiteral("0201"), QStringLiteral("1.5"), QStringLiteral("2.67")},
                             {QStringLiteral("0102"), QStringLiteral("1.5"), QStringLiteral("2.67")}};
    expectTotalEverywhere(lines, {QStringLiteral("4.01"), QStringLiteral("4.01"), QStringLiteral("4.01")}, QStringLiteral("12.03"));
}

// Ordinary bills of ten lines: quantities to a tenth, prices to the cent. Each line's amount is
// worked in whole thousandths of a yuan and rounded half up to the cent, then the cents are
// added: no double takes part in the figures expected.
TEST_F(EditorTotalsTest, TenLineBillsShowTheSumOfTheirLinesEverywhere)
{
    const QStringList codes{QStringLiteral("0101"), QStringLiteral("0201"), QStringLiteral("0102")};
    std::mt19937 seeded(107);
    std::uniform_int_distribution<int> tenths(1, 999);
    std::uniform_int_distribution<int> cents(1, 99999);
    const auto money = [](qint64 c) { return QStringLiteral("%1.%2").arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0')); };
    for (int bill = 0; bill < 8; ++bill) {
        SCOPED_TRACE(bill);
        QList<Typed> lines;
        QStringList shown;
        qint64 totalCents = 0;
        for (int line = 0; line < 10; ++line) {
            const int qty = tenths(seeded);
            const int price = cents(seeded);
            const qint64 thousandths = qint64(qty) * price;
            const qint64 amount = (thousandths + 5) / 10;
            totalCents += amount;
            lines << Typed{codes.at(line % 3), QStringLiteral("%1.%2").arg(qty / 10).arg(qty % 10), money(price)};
            shown << money(amount);
        }
        expectTotalEverywhere(lines, shown, money(totalCents));
    }
}

} // namespace
