// The windows of money owed worked as a clerk works them, on a file set and on a server set: the
// opening balances typed, a 收款单 set against bills by F8 and by hand, its refusals, the
// statement with its figures worked out by hand and its print read back, the summary and the
// ageing's bands.
#include "app/users/RightsStore.h"
#include "billframe/editor/CreditLimitCheck.h"
#include "billframe/store/BillData.h"
#include "billframe/store/BillLayout.h"
#include "billframe/store/BillNumbering.h"
#include "common/owed/OwedOpenings.h"
#include "common/owed/CreditCheck.h"
#include "common/owed/PaymentStore.h"
#include "modules/owed/OwedRows.h"
#include "modules/owed/SettlementPlan.h"
#include "modules/owed/frmOwedAgeing.h"
#include "modules/owed/frmOwedOpenings.h"
#include "modules/owed/frmOwedSummary.h"
#include "modules/owed/frmPayment.h"
#include "modules/owed/frmPaymentList.h"
#include "modules/owed/frmStatement.h"
#include "modules/report/CodeBox.h"
#include "platform/report/PreviewDialog.h"
#include "platform/report/Report.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "tests/modules/owed/OwedWindowsFixture.h"
#include "tests/support/PdfPages.h"
#include "tests/support/TypeText.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using owed::Side;

class OwedWindowsTest : public OwedWindowsFixture {};

// A list of balances is typed down the 期初应收 column: Enter after an amount goes to the next
// customer's amount (and stays on the last), Shift+Enter back up, Tab across to 信用额度.
TEST_F(OwedWindowsTest, EnterGoesDownTheOpeningsAndTabAcross)
{
    frmOwedOpenings openings(Side::Receivable);
    show(openings);
    ui::SpreadGrid& g = *openings.fps1;
    ASSERT_EQ(g.rowCount(), 1 + 2);
    const auto at = [&g] { return std::pair{g.activeRow(), g.activeCol()}; };
    typeInCell(g, 1, frmOwedOpenings::Opening, QStringLiteral("100"));
    EXPECT_EQ(at(), std::pair(2, int(frmOwedOpenings::Opening)));
    typeText(g.view(), QStringLiteral("-20.5"));
    QTest::keyClick(g.view(), Qt::Key_Return);
    EXPECT_EQ(at(), std::pair(2, int(frmOwedOpenings::Opening)));
    QTest::keyClick(g.view(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(at(), std::pair(1, int(frmOwedOpenings::Opening)));
    typeText(g.view(), QStringLiteral("300"));
    QTest::keyClick(g.view(), Qt::Key_Tab);
    EXPECT_EQ(at(), std::pair(1, int(frmOwedOpenings::Limit)));
    ASSERT_TRUE(openings.save()) << prompts.messages().join(u'|').toStdString();
    QStringList saved;
    for (const owed::OwedOpenings::OpeningRow& r : owed::OwedOpenings::load(program(), Side::Receivable, {}))
        saved << r.number + QLatin1Char('=') + QString::number(r.amount, 'f', 2);
    EXPECT_EQ(saved, (QStringList{QStringLiteral("01=300.00"), QStringLiteral("02=-20.50")}));
}

TEST_F(OwedWindowsTest, OpeningBalancesAndLimitsAreTypedAndKeptOnlyForTheRowsChanged)
{
    openingOf100();
    {
        frmOwedOpenings openings(Side::Receivable);
        show(openings);
        EXPECT_EQ(openings.fps1->number(1, frmOwedOpenings::Opening), 100);
        EXPECT_EQ(openings.fps1->number(2, frmOwedOpenings::Opening), 0);
        typeInCell(*openings.fps1, 2, frmOwedOpenings::Limit, QStringLiteral("５００"));   // full-width digits
        ASSERT_TRUE(openings.save()) << prompts.messages().join(u'|').toStdString();
    }
    EXPECT_DOUBLE_EQ(owed::OwedOpenings::of(program(), Side::Receivable, Shop1), 100);
    EXPECT_DOUBLE_EQ(owed::OwedOpenings::of(program(), Side::Receivable, Shop2), 0);
    QHash<qint64, double> limits;
    for (const owed::CreditCheck::Limit& l : owed::CreditCheck::limits(program()))
        limits.insert(l.customerId, l.limit);
    EXPECT_EQ(limits.value(Shop1), 0);
    EXPECT_EQ(limits.value(Shop2), 500);

    // The suppliers' window has no limits, and closing with a row typed asks first.
    frmOwedOpenings payable(Side::Payable);
    show(payable);
    EXPECT_TRUE(payable.fps1->isColumnHidden(frmOwedOpenings::Limit));
    EXPECT_EQ(payable.windowTitle(), QStringLiteral("期初应付"));
    typeInCell(*payable.fps1, 1, frmOwedOpenings::Opening, QStringLiteral("-20.5"));
    prompts.answer(ui::Answer::Yes);
    payable.reject();
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("期初应付已经改变，是否保存？"));
    EXPECT_DOUBLE_EQ(owed::OwedOpenings::of(program(), Side::Payable, Factory), -20.5);
}

TEST_F(OwedWindowsTest, F8SetsTheReceiptAgainstTheOpenBillsInOrderAndTheRestStaysOnAccount)
{
    openingOf100();
    frmPayment p(Side::Receivable);
    typeHead(p, QStringLiteral("450"));
    EXPECT_EQ(p.lblPartnerName->text(), QStringLiteral("甲商店"));
    // The opening first, then the checked sales and the return, a credit; the unchecked sale is
    // not owed yet. F8 takes the return against the bills, so 480.00 is set against them.
    EXPECT_EQ(settled(p), (QStringList{QStringLiteral("期初余额="), QStringLiteral("XS1="), QStringLiteral("XS2="), QStringLiteral("XS4=")}));
    EXPECT_TRUE(p.lblTotals->text().contains(QStringLiteral("未核销单据合计：570.50"))) << p.lblTotals->text().toStdString();
    QTest::keyClick(&p, Qt::Key_F8);
    EXPECT_EQ(settled(p), (QStringList{QStringLiteral("期初余额=100.00"), QStringLiteral("XS1=300.00"), QStringLiteral("XS2=80.00"),
                                       QStringLiteral("XS4=-30.00")}));
    EXPECT_TRUE(p.lblTotals->text().contains(QStringLiteral("留作预收款：0.00"))) << p.lblTotals->text().toStdString();
    QTest::keyClick(&p, Qt::Key_S, Qt::ControlModifier);
    ASSERT_GT(p.paymentId(), 0) << prompts.messages().join(u'|').toStdString();
    EXPECT_TRUE(p.txtBillNo->text().startsWith(QStringLiteral("SK"))) << p.txtBillNo->text().toStdString();
    const std::optional<owed::PaymentStore::Payment> stored = owed::PaymentStore::load(program(), p.paymentId());
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->amount, 450);
    EXPECT_EQ(stored->date, QDate(2024, 5, 20));
    ASSERT_EQ(stored->rows.size(), 4);
    EXPECT_EQ(stored->rows.at(0).billId, 0);
    EXPECT_DOUBLE_EQ(stored->rows.at(2).amount, 80);
    EXPECT_DOUBLE_EQ(stored->rows.at(3).amount, -30);

    // Set by hand: 120 on the sale of the 10th only, the rest on account; opened again it shows so.
    QTest::keyClick(&p, Qt::Key_N, Qt::ControlModifier);
    typeHead(p, QStringLiteral("200"));
    EXPECT_EQ(settled(p), (QStringList{QStringLiteral("XS2=")}));   // 120.50 left open on it
    typeInCell(*p.fps1, 1, frmPayment::ThisTime, QStringLiteral("120"));
    EXPECT_TRUE(p.lblTotals->text().contains(QStringLiteral("留作预收款：80.00"))) << p.lblTotals->text().toStdString();
    ASSERT_TRUE(p.save()) << prompts.messages().join(u'|').toStdString();
    frmPayment again(Side::Receivable, p.paymentId());
    EXPECT_EQ(settled(again), (QStringList{QStringLiteral("XS2=120.00")}));
    EXPECT_EQ(again.txtAmount->text(), QStringLiteral("200.00"));
}

TEST_F(OwedWindowsTest, ARefusedReceiptSaysWhatToDoAndStoresNothing)
{
    struct Case { const char* name; const char* partner; const char* amount; QList<std::pair<int, const char*>> rows; const char* said;
                  const char* date = "2024-05-20"; };
    const Case cases[] = {
        {"no customer", "", "100", {}, "请先选择客户"},
        {"no amount", "01", "", {}, "收款金额必须大于 0"},
        {"more than is open", "01", "500", {{1, "300.01"}}, "只有 300.00 未核销"},
        {"more than received", "01", "100", {{1, "60"}, {2, "50"}}, "本次核销合计 110.00 超过了收款金额 100.00"},
        {"before the set began", "01", "100", {}, "账套启用期间", "2024-04-30"},
        {"a bill's share below zero", "01", "100", {{1, "-100"}}, "核销表第1行（XS1）：可核销300.00，本次核销-100.00：两者应同为正数或同为负数。"},
        {"a return's share above zero", "01", "100", {{3, "30"}}, "核销表第3行（XS4）：可核销-30.00，本次核销30.00"},
        {"a receipt of less than a cent", "01", "0.004", {}, "小数位数太多"},
        {"zero cents", "01", "0.000", {}, "收款金额必须大于 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmPayment p(Side::Receivable);
        show(p);
        p.dtpDate->setIsoText(QString::fromLatin1(c.date));
        if (*c.partner)
            typeInto(p.txtPartner, QString::fromUtf8(c.partner));
        typeInto(p.txtAmount, QString::fromUtf8(c.amount));
        for (const auto& [row, amount] : c.rows)
            typeInCell(*p.fps1, row, frmPayment::ThisTime, QString::fromUtf8(amount));
        EXPECT_FALSE(p.save());
        EXPECT_TRUE(prompts.messages().last().contains(QString::fromUtf8(c.said))) << prompts.messages().last().toStdString();
        EXPECT_EQ(p.paymentId(), 0);
        prompts.answer(ui::Answer::No);   // closing: not saved
        p.reject();
    }
    EXPECT_EQ(program().scalar(QStringLiteral("SELECT count(*) FROM tblPayment")).toInt(), 0);
    // Text pasted into 本次核销 that is no figure is named, never taken as nothing.
    frmPayment p(Side::Receivable);
    typeHead(p, QStringLiteral("100"));
    p.fps1->setText(1, frmPayment::ThisTime, QStringLiteral("abc"));
    EXPECT_FALSE(p.save());
    EXPECT_TRUE(prompts.messages().last().startsWith(QStringLiteral("核销表第1行（XS1）：本次核销“abc”"))) << prompts.messages().last().toStdString();
    EXPECT_EQ(p.fps1->cellTextColor(1, frmPayment::ThisTime), QColor(Qt::red));
    EXPECT_EQ(program().scalar(QStringLiteral("SELECT count(*) FROM tblPayment")).toInt(), 0);
    prompts.answer(ui::Answer::No);
    p.reject();
}

// Careless amounts are named, never taken as another figure; a code nobody has is refused.
TEST_F(OwedWindowsTest, CarelessInputIsRefusedInChinese)
{
    frmPayment p(Side::Receivable);
    show(p);
    typeInto(p.txtPartner, QStringLiteral("%"));
    EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("没有代码为“%”的客户"))) << prompts.messages().last().toStdString();
    typeInto(p.txtPartner, QStringLiteral("01"));
    for (const char* typed : {"1e308", "12,5", "abc"}) {
        typeInto(p.txtAmount, QString::fromUtf8(typed));
        EXPECT_TRUE(prompts.messages().last().startsWith(QStringLiteral("收款金额："))) << prompts.messages().last().toStdString();
    }
    typeInto(p.txtAmount, QStringLiteral("99999999999999"));
    EXPECT_EQ(prompts.messages().last(), QStringLiteral("收款金额过大，请核对后重新输入。"));
    typeInto(p.txtAmount, QStringLiteral("４５．５"));
    QTest::keyClick(&p, Qt::Key_F8);
    EXPECT_EQ(settled(p), (QStringList{QStringLiteral("XS1=75.50"), QStringLiteral("XS2="), QStringLiteral("XS4=-30.00")}));
    prompts.answer(ui::Answer::No);
    p.reject();
}

// Money typed into a receipt as a cashier types it: a figure as the reports print it is that
// figure; one finer than a cent, a minus against a sale, a minus received and a figure grouped
// otherwise are refused with the reason, and nothing is stored or rounded without a word.
TEST_F(OwedWindowsTest, MoneyTypedIntoAReceiptIsTakenAsTypedOrRefusedWithTheReason)
{
    struct Case {
        const char* name;
        const char* amount;
        const char* share;    // typed in XS1's 本次核销 ("": none)
        const char* stored;   // "amount/share" stored; "" where refused
        const char* said;     // the refusal's reason
    };
    const Case cases[] = {
        {"thousands as the reports print them", "1,000.50", "300", "1000.50/300.00", ""},
        {"full-width digits and comma", "１，０００．５０", "", "1000.50/", ""},
        {"zeros past the cent", "99.9900", "99.990", "99.99/99.99", ""},
        {"a share to the cent", "100", "99.99", "100.00/99.99", ""},
        {"a share finer than a cent", "100", "99.999", "", "“99.999”的小数位数太多"},
        {"an amount finer than a cent", "99.999", "", "", "“99.999”的小数位数太多"},
        {"a minus against a sale", "100", "-2.67", "", "可核销300.00，本次核销-2.67：两者应同为正数或同为负数"},
        {"a full-width minus against a sale", "100", "－2.67", "", "可核销300.00，本次核销-2.67：两者应同为正数或同为负数"},
        {"a minus finer than a cent against a sale", "100", "-2.675", "", "“-2.675”的小数位数太多"},
        {"a minus received", "-100", "", "", "收款金额必须大于 0"},
        {"grouped otherwise", "1,00.50", "", "", "“1,00.50”不是数字"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        frmPayment p(Side::Receivable);
        typeHead(p, QString::fromUtf8(c.amount));
        if (*c.share)
            typeInCell(*p.fps1, 1, frmPayment::ThisTime, QString::fromUtf8(c.share));
        const bool saved = p.save();
        const QString stored = QString::fromUtf8(c.stored);
        EXPECT_EQ(saved, !stored.isEmpty()) << prompts.messages().join(u'|').toStdString();
        if (saved) {
            const std::optional<owed::PaymentStore::Payment> kept = owed::PaymentStore::load(program(), p.paymentId());
            ASSERT_TRUE(kept);
            const QString share = kept->rows.isEmpty() ? QString() : QString::number(kept->rows.first().amount, 'f', 2);
            EXPECT_EQ(QString::number(kept->amount, 'f', 2) + u'/' + share, stored);
            EXPECT_EQ(prompts.messages(), QStringList());
        } else {
            ASSERT_FALSE(prompts.messages().isEmpty());
            EXPECT_TRUE(prompts.messages().last().contains(QString::fromUtf8(c.said))) << prompts.messages().last().toStdString();
            EXPECT_EQ(p.paymentId(), 0);
            prompts.answer(ui::Answer::No);
        }
        p.reject();
        db().execute(QStringLiteral("DELETE FROM tblPaymentEntry"));
        db().execute(QStringLiteral("DELETE FROM tblPayment"));
    }
}

// A typed receipt number is one number with another as bill numbers are: the same letters in
// another ASCII case, or with spaces about them, are that number and refused; full-width
// letters are others, as they are for bills.
TEST_F(OwedWindowsTest, TypedReceiptNumbersAreOneAsBillNumbersAre)
{
    setSystemRow(7, QStringLiteral("1"));
    Session typing = session();
    typing.gIsUpdateBillNo = 1;
    publish(typing);
    struct Case {
        const char* typed;
        bool taken;   // by a receipt saved before it
    };
    const Case cases[] = {
        {"AB-1", false}, {"ab-1", true}, {"Ab-1", true}, {" AB-1 ", true}, {"ＡＢ-1", false},
        {"ａｂ-1", false}, {"Ａｂ-1", false}, {"ＡＢ-1", true}, {"AB-2", false},
    };
    QStringList stored;
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        // The bills' rule gives the same.
        EXPECT_EQ(std::any_of(stored.cbegin(), stored.cend(), [&](const QString& s) { return billnumbering::sameNumber(s, typed.trimmed()); }),
                  c.taken);
        prompts.clear();
        frmPayment p(Side::Receivable);
        typeHead(p, QStringLiteral("10"));
        p.txtBillNo->setText(typed);
        EXPECT_EQ(p.save(), !c.taken);
        if (c.taken) {
            ASSERT_FALSE(prompts.messages().isEmpty());
            EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("已经被另一张收款单使用"))) << prompts.messages().last().toStdString();
            prompts.answer(ui::Answer::No);
        } else {
            EXPECT_EQ(p.txtBillNo->text(), typed.trimmed());
            stored << typed.trimmed();
        }
        p.reject();
    }
    EXPECT_EQ(program().texts(QStringLiteral("SELECT fbillno FROM tblPayment ORDER BY finterid")), stored);
}

// A checked receipt can be neither changed nor deleted until it is unchecked.
TEST_F(OwedWindowsTest, ACheckedReceiptIsKeptUntilUnchecked)
{
    const qint64 id = paidAndChecked();
    frmPayment p(Side::Receivable, id);
    show(p);
    EXPECT_TRUE(p.isChecked());
    EXPECT_FALSE(p.txtAmount->isEnabled());
    EXPECT_FALSE(p.removePayment());
    EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("先反审核")));
    ASSERT_TRUE(p.toggleCheck()) << prompts.messages().join(u'|').toStdString();
    prompts.answer(ui::Answer::Yes);
    ASSERT_TRUE(p.removePayment()) << prompts.messages().join(u'|').toStdString();
    EXPECT_FALSE(owed::PaymentStore::load(program(), id).has_value());
}

// A clerk who may write receipts but not check them is told so at F9; the receipt stays unchecked.
TEST_F(OwedWindowsTest, ACheckNeedsTheRightToCheckReceipts)
{
    frmPayment p(Side::Receivable);
    typeHead(p, QStringLiteral("100"));
    ASSERT_TRUE(p.save()) << prompts.messages().join(u'|').toStdString();
    Session clerk = session();
    clerk.gUserType = 0;
    clerk.rights = QStringLiteral(",J01,J20,");
    publishSession(clerk);
    QTest::keyClick(&p, Qt::Key_F9);
    EXPECT_FALSE(p.isChecked());
    EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("无此权限"))) << prompts.messages().last().toStdString();
    EXPECT_EQ(owed::PaymentStore::load(program(), p.paymentId())->status, 0);
}

TEST_F(OwedWindowsTest, TheStatementShowsTheHandWorkedMonthAndPrintsItWithTheShopsNameAddressAndPhone)
{
    openingOf100();
    paidAndChecked();
    frmStatement s(Side::Receivable);
    show(s);
    ASSERT_TRUE(s.run(QStringLiteral("01"), QDate(2024, 5, 1), QDate(2024, 5, 31))) << prompts.messages().join(u'|').toStdString();
    const ui::FlexGrid& g = *s.vsf1;
    ASSERT_EQ(g.rowCount(), 1 + 6);
    EXPECT_EQ(gridRow(g, 1), (QStringList{"2024-05-01", "", "期初余额", "", "", "100.00"}));
    EXPECT_EQ(gridRow(g, 2).mid(3), (QStringList{"300.00", "", "400.00"}));
    EXPECT_EQ(gridRow(g, 3).mid(3), (QStringList{"200.50", "", "600.50"}));
    EXPECT_EQ(gridRow(g, 4).mid(3), (QStringList{"-30.00", "", "570.50"}));
    EXPECT_EQ(gridRow(g, 5).mid(3), (QStringList{"", "450.00", "120.50"}));
    EXPECT_EQ(gridRow(g, 6).mid(2), (QStringList{"本期合计", "470.50", "450.00", "120.50"}));

    std::unique_ptr<rk::Report> report = s.createReport();
    const QString pdf = QDir(folder()).filePath(QStringLiteral("statement.pdf"));
    ASSERT_TRUE(report->exportPdf(pdf));
    QStringList words;
    for (const testing_support::PdfWord& w : testing_support::pdfWords(pdf))
        words << w.text;
    const QString text = words.join(QLatin1Char(' '));
    for (const char* expected : {"好运五金店", "地址：解放路8号", "电话：0571-8888", "客户对账单", "01 甲商店", "2024-05-01", "2024-05-31", "期初余额", "100.00",
                                 "300.00", "600.50", "-30.00", "450.00", "470.50", "120.50", "客户确认（签字）："})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in " << text.toStdString();
    testing_support::pdfPageToPng(pdf, QStringLiteral("owed-statement"));
}

// The receipt of 1,234.56 set by F8 against the opening (100.00), the sales of the 3rd (300.00)
// and the 10th (200.50) and the return of the 15th (-30.00) prints, read back from its PDF:
// 570.50 set against, 664.06 left on account, the amount in capitals and the shop's name,
// address and telephone.
TEST_F(OwedWindowsTest, ACheckedReceiptPrintsWithTheBillsItIsSetAgainstAndWhatIsLeftOnAccount)
{
    openingOf100();
    frmPayment p(Side::Receivable);
    typeHead(p, QStringLiteral("1234.56"));
    typeInto(p.txtNote, QStringLiteral("转账"));
    QTest::keyClick(&p, Qt::Key_F8);
    QTest::keyClick(&p, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&p, Qt::Key_F9);
    ASSERT_TRUE(p.isChecked()) << prompts.messages().join(u'|').toStdString();
    EXPECT_TRUE(p.Toolbar1->byKey(QStringLiteral("Print"))->isEnabled());

    std::unique_ptr<rk::Report> report = p.createReport();
    ASSERT_TRUE(report) << prompts.messages().join(u'|').toStdString();
    const QString pdf = QDir(folder()).filePath(QStringLiteral("receipt.pdf"));
    ASSERT_TRUE(report->exportPdf(pdf));
    // The words line by line, each line left to right.
    QMap<int, QMap<double, QString>> lines;
    for (const testing_support::PdfWord& w : testing_support::pdfWords(pdf))
        lines[qRound(w.box.center().y() / 4)][w.box.left()] = w.text;
    QStringList printed;
    for (const QMap<double, QString>& line : std::as_const(lines))
        printed << QStringList(line.values()).join(QLatin1Char(' '));
    const QString text = printed.join(QLatin1Char('\n'));
    const QString maker = db().scalar(QStringLiteral("SELECT fusername FROM tblUser WHERE fuserid = ?"), {session().loginUserId()}).toString();
    const QStringList expected{QStringLiteral("好运五金店"), QStringLiteral("地址：解放路8号"), QStringLiteral("电话：0571-8888"),
                               QStringLiteral("收款单"), QStringLiteral("编号：") + p.txtBillNo->text(), QStringLiteral("日期：2024-05-20"),
                               QStringLiteral("客户：01 甲商店"), QStringLiteral("结算账户：") + p.cboAccount->currentText(),
                               QStringLiteral("收款金额：1,234.56"), QStringLiteral("人民币大写：壹仟贰佰叁拾肆元伍角陆分"),
                               QStringLiteral("备注：转账"), QStringLiteral("1 期初余额 100.00"), QStringLiteral("2 XS1 2024-05-03 300.00"),
                               QStringLiteral("3 XS2 2024-05-10 200.50"), QStringLiteral("4 XS4 2024-05-15 -30.00"),
                               QStringLiteral("已核销：570.50"), QStringLiteral("预收款（未核销）：664.06"), QStringLiteral("制单：") + maker, QStringLiteral("审核：") + maker};
    for (const QString& e : expected)
        EXPECT_TRUE(text.contains(e)) << e.toStdString() << " in " << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("合计 570.50"))) << text.toStdString();
    testing_support::pdfPageToPng(pdf, QStringLiteral("owed-receipt"));
}

// Printing a receipt takes 收款单打印 (J03), a payment to a supplier 付款单打印 (K03): without it
// 预览 and 打印 are greyed and asking for the print is refused; a payment not saved prints nothing.
TEST_F(OwedWindowsTest, APrintNeedsTheRightToPrintItsKind)
{
    frmPayment unsaved(Side::Receivable);
    EXPECT_FALSE(unsaved.Toolbar1->byKey(QStringLiteral("Print"))->isEnabled());
    EXPECT_FALSE(unsaved.createReport());
    EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("请先保存"))) << prompts.messages().last().toStdString();
    addPurchase(11, QStringLiteral("2024-05-06"), Factory, 500);
    const qint64 receipt = owed::PaymentStore::save(program(), {0, owed::ReceiptKind, {}, QDate(2024, 5, 20), Shop1, 10, 1, {}, 0, 0, 0, {}}).id;
    const qint64 paid = owed::PaymentStore::save(program(), {0, owed::PaymentKind, {}, QDate(2024, 5, 20), Factory, 20, 1, {}, 0, 0, 0, {}}).id;
    struct Case { const char* rights; Side side; qint64 id; bool prints; };
    const Case cases[] = {{",J01,J20,K03,", Side::Receivable, receipt, false}, {",J03,", Side::Receivable, receipt, true},
                          {",J03,K01,", Side::Payable, paid, false}, {",K03,", Side::Payable, paid, true}};
    for (const Case& c : cases) {
        Session clerk = session();
        clerk.gUserType = 0;
        clerk.rights = QString::fromLatin1(c.rights);
        publishSession(clerk);
        frmPayment p(c.side, c.id);
        EXPECT_EQ(p.Toolbar1->byKey(QStringLiteral("Print"))->isEnabled(), c.prints) << c.rights;
        EXPECT_EQ(p.Toolbar1->byKey(QStringLiteral("Preview"))->isEnabled(), c.prints) << c.rights;
        EXPECT_EQ(p.findChild<QAction*>(QStringLiteral("MenuPrint"))->isEnabled(), c.prints) << c.rights;
        EXPECT_EQ(bool(p.createReport()), c.prints) << c.rights << prompts.messages().join(u'|').toStdString();
        if (!c.prints)
            EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("无此权限"))) << prompts.messages().last().toStdString();
    }
}

// The suppliers' side is the same window: a 付款单 of 200.00 against a purchase of 500.00 leaves
// 300.00 owed to the supplier, as its statement shows.
TEST_F(OwedWindowsTest, APaymentToASupplierIsSetAgainstItsPurchase)
{
    addPurchase(11, QStringLiteral("2024-05-06"), Factory, 500);
    frmPayment p(Side::Payable);
    typeHead(p, QStringLiteral("200"));
    EXPECT_EQ(p.windowTitle(), QStringLiteral("新增付款单"));
    EXPECT_EQ(p.lblPartnerName->text(), QStringLiteral("丙工厂"));
    QTest::keyClick(&p, Qt::Key_F8);
    EXPECT_EQ(settled(p), (QStringList{QStringLiteral("CG11=200.00")}));
    QTest::keyClick(&p, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&p, Qt::Key_F9);
    ASSERT_TRUE(p.isChecked()) << prompts.messages().join(u'|').toStdString();
    EXPECT_TRUE(p.txtBillNo->text().startsWith(QStringLiteral("FK"))) << p.txtBillNo->text().toStdString();
    frmStatement s(Side::Payable);
    show(s);
    ASSERT_TRUE(s.run(QStringLiteral("01"), QDate(2024, 5, 1), QDate(2024, 5, 31))) << prompts.messages().join(u'|').toStdString();
    EXPECT_EQ(s.windowTitle(), QStringLiteral("供应商对账单"));
    EXPECT_EQ(gridRow(*s.vsf1, s.vsf1->rowCount() - 1).mid(2), (QStringList{"本期合计", "500.00", "200.00", "300.00"}));
}

// The return of the 15th is named 退货 on the statement, not 销售出库单. Its PDF is proposed under
// the customer's code and name as well as the date, so that 乙商店's statement of the same day
// does not replace 甲商店's.
TEST_F(OwedWindowsTest, TheStatementNamesAReturnAndItsFileTheCustomer)
{
    frmStatement s(Side::Receivable);
    show(s);
    ASSERT_TRUE(s.run(QStringLiteral("01"), QDate(2024, 5, 1), QDate(2024, 5, 31))) << prompts.messages().join(u'|').toStdString();
    EXPECT_EQ(gridRow(*s.vsf1, 4).mid(2, 2), (QStringList{QStringLiteral("退货"), QStringLiteral("-30.00")}));
    EXPECT_EQ(gridRow(*s.vsf1, 2).at(2), QStringLiteral("销售出库单"));

    prompts.onDialog(QStringLiteral("rkPreviewDialog"), [&](QDialog& d) {
        static_cast<rk::PreviewDialog&>(d).action(QStringLiteral("exportPdf"))->trigger();
        return int(QDialog::Rejected);
    });
    prompts.answerFile(QString());   // the proposed name is all this looks at: the clerk cancels
    s.preview();
    ASSERT_FALSE(prompts.log().isEmpty());
    EXPECT_EQ(prompts.log().last().file.suggestedName,
              QStringLiteral("客户对账单 01 甲商店 %1.pdf").arg(QDate::currentDate().toString(Qt::ISODate)));
}

// A statement asked for without a customer, of a code nobody has or for a range that ends before
// it starts says so and shows nothing.
TEST_F(OwedWindowsTest, AStatementThatCannotBeRunSaysWhy)
{
    struct Case { const char* code; QDate from, to; const char* said; };
    const Case cases[] = {
        {"", QDate(2024, 5, 1), QDate(2024, 5, 31), "请输入客户代码"},
        {"%", QDate(2024, 5, 1), QDate(2024, 5, 31), "没有代码为“%”的客户"},
        {"01", QDate(2024, 5, 31), QDate(2024, 5, 1), "起始日期"},
    };
    frmStatement s(Side::Receivable);
    show(s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        EXPECT_FALSE(s.run(QString::fromUtf8(c.code), c.from, c.to));
        EXPECT_TRUE(prompts.messages().last().contains(QString::fromUtf8(c.said))) << prompts.messages().last().toStdString();
        EXPECT_EQ(s.vsf1->rowCount(), 1);
    }
}

// The bill behind a statement row opens from it; a payment opens in its editor.
TEST_F(OwedWindowsTest, AStatementRowOpensItsPayment)
{
    const qint64 id = paidAndChecked();
    frmStatement s(Side::Receivable);
    show(s);
    ASSERT_TRUE(s.run(QStringLiteral("01"), QDate(2024, 5, 1), QDate(2024, 5, 31)));
    int opened = 0;
    prompts.onDialog(QStringLiteral("frmPayment"), [&](QDialog& d) {
        EXPECT_EQ(static_cast<frmPayment&>(d).paymentId(), id);
        ++opened;
        return int(QDialog::Rejected);
    });
    s.vsf1->setCurrentRow(5);
    s.menu(QStringLiteral("MenuRelationReport"))->trigger();
    EXPECT_EQ(opened, 1);
}

// The journal lists every receipt of the range, checked or not, with what it leaves on account
// (the second sets the 20.50 the first left open on the sale of the 10th, the return taken
// against it, and leaves 179.50 on account);
// a receipt deleted from the editor it opens leaves the list.
TEST_F(OwedWindowsTest, TheReceiptsJournalListsThemAndOpensEach)
{
    paidAndChecked();
    frmPayment second(Side::Receivable);
    typeHead(second, QStringLiteral("200"));
    typeInCell(*second.fps1, 1, frmPayment::ThisTime, QStringLiteral("20.5"));
    ASSERT_TRUE(second.save()) << prompts.messages().join(u'|').toStdString();
    frmPaymentList list(Side::Receivable);
    show(list);
    list.dtp[0]->setIsoText(QStringLiteral("2024-05-01"));
    list.dtp[1]->setIsoText(QStringLiteral("2024-05-31"));
    ASSERT_TRUE(list.findInfo()) << prompts.messages().join(u'|').toStdString();
    ASSERT_EQ(list.vsf1->rowCount(), 1 + 3);
    const QString first = list.vsf1->text(1, 2);
    EXPECT_EQ(gridRow(*list.vsf1, 1, 3), (QStringList{"01", "甲商店", "450.00", "现金", "450.00", "", "已审核", ""}));
    EXPECT_EQ(gridRow(*list.vsf1, 2, 3), (QStringList{"01", "甲商店", "200.00", "现金", "20.50", "179.50", "未审核", ""}));
    EXPECT_EQ(gridRow(*list.vsf1, 3, 5), (QStringList{"650.00", "", "470.50", "179.50", "", ""}));
    prompts.onDialog(QStringLiteral("frmPayment"), [&](QDialog& d) {
        auto& p = static_cast<frmPayment&>(d);
        EXPECT_EQ(p.paymentId(), second.paymentId());
        prompts.answer(ui::Answer::Yes);
        EXPECT_TRUE(p.removePayment());
        return int(QDialog::Rejected);
    });
    list.vsf1->setCurrentRow(2);
    list.menu(QStringLiteral("MenuRelationReport"))->trigger();
    ASSERT_EQ(list.vsf1->rowCount(), 1 + 2);
    EXPECT_EQ(list.vsf1->text(1, 2), first);
}

TEST_F(OwedWindowsTest, TheSummaryHasEachCustomersFiguresAndTheirTotal)
{
    openingOf100();
    paidAndChecked();
    addSale(5, QStringLiteral("2024-05-25"), Shop2, 80);
    frmOwedSummary w(Side::Receivable);
    show(w);
    w.dtp[0]->setIsoText(QStringLiteral("2024-05-01"));
    w.dtp[1]->setIsoText(QStringLiteral("2024-05-31"));
    ASSERT_TRUE(w.findInfo()) << prompts.messages().join(u'|').toStdString();
    ASSERT_EQ(w.vsf1->rowCount(), 1 + 3);
    EXPECT_EQ(gridRow(*w.vsf1, 1), (QStringList{"01", "甲商店", "100.00", "470.50", "450.00", "120.50"}));
    EXPECT_EQ(gridRow(*w.vsf1, 2), (QStringList{"02", "乙商店", "", "80.00", "", "80.00"}));
    EXPECT_EQ(gridRow(*w.vsf1, 3), (QStringList{"合计", "", "100.00", "550.50", "450.00", "200.50"}));
}

TEST_F(OwedWindowsTest, TheAgeingBandsAreTypedAndWrongOnesRefused)
{
    addSale(5, QStringLiteral("2024-05-25"), Shop2, 80);
    frmOwedAgeing w(Side::Receivable);
    show(w);
    w.dtpAsOf->setIsoText(QStringLiteral("2024-05-31"));
    w.txtBands->setText(QStringLiteral("5，１０"));
    ASSERT_TRUE(w.findInfo()) << prompts.messages().join(u'|').toStdString();
    EXPECT_EQ(w.bandEnds(), (QList<int>{5, 10}));
    EXPECT_EQ(w.txtBands->text(), QStringLiteral("5,10"));
    QStringList heads;
    for (int c = 1; c < w.vsf1->columnCount(); ++c)
        heads << w.vsf1->text(0, c);
    EXPECT_EQ(heads, (QStringList{"客户代码", "客户名称", "0-5天", "6-10天", "10天以上", "预收未核销", "余额"}));
    // 乙商店's sale of the 25th is 6 days old on the 31st.
    const int last = w.vsf1->rowCount() - 1;
    EXPECT_EQ(gridRow(*w.vsf1, last - 1), (QStringList{"02", "乙商店", "", "80.00", "", "", "80.00"}));
    for (const char* wrong : {"60,30", "0", "a", "%"}) {
        w.txtBands->setText(QString::fromUtf8(wrong));
        EXPECT_FALSE(w.findInfo());
        EXPECT_TRUE(prompts.messages().last().startsWith(QStringLiteral("账龄分段"))) << wrong;
    }
    EXPECT_EQ(w.bandEnds(), (QList<int>{5, 10}));
}

// A sale to 乙商店 (limit 500, owing 80 on a checked sale and 100 on an unchecked one) as the
// sales editor hands it over: 320 takes it to 500 exactly, 320.01 past it.
class CreditLimitTest : public OwedWindowsTest {
protected:
    bool saving(double amount, qint64 changing = 0)
    {
        const BillLayout layout = BillLayout::read(program(), 4);
        BillData bill;
        for (const HeaderField& field : layout.lookupFields) {
            const bool customer = field.fieldName.compare(QLatin1String("fcustomerid"), Qt::CaseInsensitive) == 0;
            bill.lookupIds << (customer ? QString::number(Shop2) : QString());
            bill.lookupTexts << QString();
        }
        BillLine line;
        line.gridRow = 1;
        const double sold = std::abs(amount);
        line.cells.insert(layout.columnOf(QStringLiteral("famountTax")), LineCell{QString::number(sold), QString(), sold});
        bill.lines << line;
        bill.red = amount < 0;
        return creditlimitcheck::allowsSave(layout, bill, changing, QStringLiteral("Pelvan"));
    }
};

TEST_F(CreditLimitTest, ASalePastTheLimitWarnsOrIsRefusedAsTheSetSays)
{
    addSale(5, QStringLiteral("2024-05-25"), Shop2, 80);
    addSale(6, QStringLiteral("2024-05-26"), Shop2, 100, false);
    owed::CreditCheck::saveLimits(program(), {{Shop2, QString(), QString(), 500}});
    EXPECT_TRUE(saving(320));
    EXPECT_TRUE(prompts.log().isEmpty());
    EXPECT_TRUE(saving(-1000));   // a return is never held up
    prompts.answer(ui::Answer::No);
    EXPECT_FALSE(saving(320.01));
    // The question names the excess; answered 否, the clerk is told the bill stays unsaved.
    const QStringList told = prompts.messages();
    ASSERT_GE(told.size(), 2);
    EXPECT_TRUE(told.at(told.size() - 2).contains(QStringLiteral("超出信用额度0.01"))) << told.at(told.size() - 2).toStdString();
    EXPECT_TRUE(told.last().startsWith(QStringLiteral("单据没有保存"))) << told.last().toStdString();
    prompts.answer(ui::Answer::Yes);
    EXPECT_TRUE(saving(320.01));
    // The bill being changed counts with its new amount only.
    EXPECT_TRUE(saving(420, 6));
    setSystemRow(owed::CreditControlRow, QStringLiteral("1"));
    EXPECT_FALSE(saving(320.01));
    EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("禁止保存"))) << prompts.messages().last().toStdString();
}

// 权限设置 offers the rights of money owed only while the set keeps all its kinds.
TEST_F(OwedWindowsTest, TheRightsOfMoneyOwedShowOnlyWithAllKinds)
{
    const auto labels = [&] {
        QStringList shown;
        for (const RightsStore::Right& r : RightsStore::rights(program(), 0, 2))
            shown << r.label;
        for (const RightsStore::Group& g : RightsStore::groups(program()))
            shown << g.label;
        return shown.join(u'|');
    };
    const QString on = labels();
    for (const char* right : {"(J)收款单", "(J01)", "(J02)", "(K)付款单", "(K01)", "(R30)", "(R31)"})
        EXPECT_TRUE(on.contains(QString::fromUtf8(right))) << right;
    Session s = session();
    s.gDefaultStockId = 0;
    publishSession(s);
    const QString off = labels();
    for (const char* right : {"(J", "(K", "(R30)", "(R31)"})
        EXPECT_FALSE(off.contains(QString::fromUtf8(right))) << right;
}

TEST(OwedRowsTest, FillInOrderTakesTheCreditsFirstAndWhatIsOpenToTheCent)
{
    using owed::PaymentStore::OpenBill;
    const QList<OpenBill> bills{{0, "期初余额", {}, 0, 100, 0, 100},
                                {1, "A", {}, 4, 0.1 + 0.2, 0, 0.1 + 0.2},   // 0.30000000000000004
                                {2, "R", {}, 4, -30, 0, -30},
                                {3, "B", {}, 4, 200.5, 50, 150.5}};
    EXPECT_EQ(settlementplan::fillInOrder(bills, 100.3), (QList<double>{100, 0.3, -30, 30}));
    EXPECT_EQ(settlementplan::fillInOrder(bills, 1000), (QList<double>{100, 0.3, -30, 150.5}));
    EXPECT_EQ(settlementplan::fillInOrder(bills, -5), (QList<double>{30, 0, -30, 0}));
    // A credit larger than the bills is taken only as far as they take it.
    const QList<OpenBill> ahead{{0, "期初余额", {}, 0, -200, 0, -200}, {3, "B", {}, 4, 150, 0, 150}};
    EXPECT_EQ(settlementplan::fillInOrder(ahead, 10), (QList<double>{-150, 150}));
}

TEST(OwedRowsTest, AShareTypedIsAFigureOfItsItemsSignOrIsRefused)
{
    using owed::PaymentStore::OpenBill;
    const OpenBill bill{3, "B", {}, 4, 150, 0, 150};
    const OpenBill credit{2, "R", {}, 4, -30, 0, -30};
    struct Case {
        const char* typed;
        const OpenBill& item;
        std::optional<double> amount;
    };
    // A figure finer than a cent is refused, never rounded; one grouped as the reports print it reads.
    const Case cases[] = {{"", bill, 0.0}, {"100", bill, 100.0}, {"－１００", credit, -100.0}, {"0.004", bill, std::nullopt},
                          {"0.000", bill, 0.0}, {"1,000.50", bill, 1000.5}, {"1,0000.50", bill, std::nullopt},
                          {"-100", bill, std::nullopt}, {"25", credit, std::nullopt}, {"abc", bill, std::nullopt},
                          {"1e3", bill, std::nullopt}};
    for (const Case& c : cases) {
        const settlementplan::Share share = settlementplan::readShare(QString::fromUtf8(c.typed), c.item);
        EXPECT_EQ(share.amount, c.amount) << c.typed;
        EXPECT_EQ(share.problem.isEmpty(), c.amount.has_value()) << c.typed;
    }
}

} // namespace
