/*
 * Turns a reason code and its arguments into the sentence the operator reads. A table gives each
 * code a template; words fills in the side's names first and the numbered arguments after. refuse
 * throws that sentence for rules checked on this side, while worded recognises a server's refusal
 * by its prefix, takes the code and arguments out of the text and sends them through the same
 * table. A new reason therefore needs its template here, with its arguments in the order that
 * whoever raises it passes them.
 */
#include "common/owed/OwedReasons.h"

#include "common/owed/OwedKinds.h"
#include "platform/db/DbError.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace owed::OwedReasons {

namespace {

// How the server's functions begin a refusal, and how one of money owed goes on: the code
// and its arguments as a JSON array of texts.
const QString kRefused = QStringLiteral("服务器拒绝了这项操作：");
// Follows kRefused directly, so a refusal reads as kRefused, then owed:, the code, a colon and the
// array, as in owed:row_twice:["3"].
const QString kOwed = QStringLiteral("owed:");

// Each reason's words: {payment}, {party}, {account} and {bills} name what the side's are,
// %1… the arguments after the side; the reasons marked "" take no side.
struct Wording {
    // Where true, the first argument is the side and is taken off before numbering, so %1 is the
    // second argument passed; where false, %1 is the first. Changing it for a code shifts the
    // arguments of every caller of that code.
    bool sided;
    QString text;
};

// The table is built on the first call and then shared; being const, it can be read through the
// returned reference for as long as the program runs.
const QHash<QString, Wording>& wordings()
{
    static const QHash<QString, Wording> all{
        {QStringLiteral("not_payment"), {false, QStringLiteral("单据类型%1不是收款单或付款单，不能保存。")}},
        {QStringLiteral("payment_gone"), {false, QStringLiteral("找不到要修改的收款单或付款单，它可能已被别人删除。请关闭窗口后重新打开。")}},
        {QStringLiteral("payment_checked"), {true, QStringLiteral("{payment}%1已经审核，不能修改或删除。请先反审核。")}},
        {QStringLiteral("checked_already"), {true, QStringLiteral("{payment}%1已经审核过了。")}},
        {QStringLiteral("not_checked"), {true, QStringLiteral("{payment}%1尚未审核，不用反审核。")}},
        {QStringLiteral("incomplete"), {false, QStringLiteral("单据的内容不完整。请重新打开单据后再保存。")}},
        {QStringLiteral("openings_incomplete"), {false, QStringLiteral("期初余额的内容不完整。请重新打开窗口后再保存。")}},
        {QStringLiteral("no_date"), {true, QStringLiteral("请填写{payment}的日期。")}},
        {QStringLiteral("no_party"), {true, QStringLiteral("请选择{payment}的{party}。")}},
        {QStringLiteral("bad_amount"), {true, QStringLiteral("{payment}的金额必须大于零，也不能超出允许的范围。请改正后再保存。")}},
        {QStringLiteral("no_account"), {true, QStringLiteral("请选择{payment}的结算账户（现金、银行、微信、支付宝等）。")}},
        {QStringLiteral("row_without_bill"), {false, QStringLiteral("核销表第%1行没有单据。请改正后再保存。")}},
        {QStringLiteral("row_twice"), {false, QStringLiteral("核销表中同一张单据出现了两次（第%1行）。请合并成一行后再保存。")}},
        {QStringLiteral("row_amount"), {false, QStringLiteral("核销表第%1行的核销金额不能为零，也不能超出允许的范围。请改正后再保存。")}},
        {QStringLiteral("no_opening"), {true, QStringLiteral("这个{party}没有期初余额，不能核销期初余额。请从核销表中删去这一行后再保存。")}},
        {QStringLiteral("no_on_account"), {true, QStringLiteral("这个{party}没有{account}可以核销。请从核销表中删去这一行后再保存。")}},
        {QStringLiteral("bill_gone"), {false, QStringLiteral("找不到要核销的单据（%1），它可能已被删除。请从核销表中删去这一行后再保存。")}},
        {QStringLiteral("bill_kind"), {true, QStringLiteral("单据%1不是{bills}，{payment}不能核销它。")}},
        {QStringLiteral("bill_cancelled"), {false, QStringLiteral("单据%1已经作废，不能核销。请从核销表中删去这一行后再保存。")}},
        {QStringLiteral("bill_of_other"), {true, QStringLiteral("单据%1不是这个{party}的单据，不能核销。请从核销表中删去这一行后再保存。")}},
        {QStringLiteral("bill_unchecked"), {false, QStringLiteral("单据%1尚未审核，还不算欠款，不能核销。请先审核该单据。")}},
        {QStringLiteral("row_sign"), {false, QStringLiteral("核销表第%1行（%2）可核销%3，本次核销%4：两者应同为正数或同为负数。请改正后再保存。")}},
        {QStringLiteral("row_over"), {false, QStringLiteral("单据%1还未结清的金额是%2，核销金额%3超过了它。请改正后再保存。")}},
        {QStringLiteral("rows_over"), {true, QStringLiteral("核销金额合计%1超过了{payment}的金额%2。请减少核销金额，或改正{payment}的金额后再保存。")}},
        {QStringLiteral("overdrawn"), {true, QStringLiteral("{party}%1的{account}已被其他{payment}核销，这样改后将短缺%2。请先改正核销{account}的{payment}后再操作。")}},
        {QStringLiteral("uncheck_used"), {true, QStringLiteral("{payment}%1留作{account}的钱已被其他{payment}核销（{party}%2的{account}将短缺%3），"
                                                               "不能反审核。请先修改或删除核销这笔{account}的{payment}，再反审核。")}},
        {QStringLiteral("number_taken"), {true, QStringLiteral("单据编号%1已经被另一张{payment}使用。请换一个编号后再保存。")}},
        {QStringLiteral("no_numbering"), {true, QStringLiteral("{payment}没有编号设置，不能保存。请在“单据编号管理”中设置后再保存。")}},
        {QStringLiteral("year_digits"), {false, QStringLiteral("年份位数 %1 无效，只能是 0 到 4。请在“单据编号管理”中改正后再保存。")}},
        {QStringLiteral("no_serial"), {false, QStringLiteral("编号规则中没有“序号”，新的单据编号%1与已有的单据重复。请在“单据编号管理”中加入序号后再保存。")}},
        {QStringLiteral("opening_settled"), {true, QStringLiteral("{party}%1的期初余额已经被核销了%2，不能改成%3。请先改正核销它的{payment}后再保存。")}},
        {QStringLiteral("party_gone"), {true, QStringLiteral("找不到{party}（%1），它可能已被删除。请重新打开窗口后再保存。")}},
        {QStringLiteral("bad_limit"), {false, QStringLiteral("信用额度必须是零或正数，也不能超出允许的范围。请改正后再保存。")}},
        {QStringLiteral("past_limit"), {false, QStringLiteral("客户“%1”的信用额度是%2，现欠%3，加上这张单据的%4后将欠%5，超出信用额度%6。"
                                                             "账套设置为超出信用额度时禁止保存，请先收款，或请管理员调整信用额度。")}},
        {QStringLiteral("bill_settled"), {true, QStringLiteral("编号为:%1的单据已被{payment}%2核销，不能反审核!请先删去{payment}%2中核销它的一行。")}},
        {QStringLiteral("close_unchecked"), {true, QStringLiteral("{payment}%1等%2张收款单或付款单尚未审核，不能结账！请先审核或删除它们后再结账。")}},
    };
    return all;
}

// Supplies {bills}, which names only the bill kind that a payment of the side may settle.
QString billsName(Side side)
{
    return side == Side::Receivable ? QStringLiteral("销售出库单") : QStringLiteral("采购入库单");
}

} // namespace

QString words(const QString& code, const QStringList& args)
{
    // An unknown code comes back as it is and its arguments are dropped, so a code added elsewhere
    // without a template still shows the operator something to report.
    const auto found = wordings().constFind(code);
    if (found == wordings().cend())
        return code;
    QString text = found->text;
    QStringList rest = args;
    if (found->sided) {
        // Only the text 2 means suppliers; anything else is read as customers. A sided code must
        // be given at least its side, since removeFirst needs a list that is not empty.
        const Side side = rest.value(0) == QLatin1String("2") ? Side::Payable : Side::Receivable;
        rest.removeFirst();
        // The names go in before the arguments, so a bill number or party code that happens to
        // contain {party} stays as typed.
        text.replace(QStringLiteral("{payment}"), paymentName(side))
            .replace(QStringLiteral("{party}"), partnerName(side))
            .replace(QStringLiteral("{account}"), onAccountName(side))
            .replace(QStringLiteral("{bills}"), billsName(side));
    }
    // Each argument in one pass, so that an argument's own text is never taken for a place.
    static const QRegularExpression place(QStringLiteral("%(\\d)"));
    // Copies the text between places and puts an argument at each: close_unchecked with 1, A7 and
    // 3 loses the 1 as its side, then sets A7 at %1 and 3 at %2. A place may occur twice, as %2
    // does in bill_settled, and a place without an argument becomes empty. The pattern takes a
    // single digit, so %9 is the highest place and %10 would be read as %1 followed by a 0.
    QString worded;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = place.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        worded += text.mid(from, m.capturedStart() - from) + rest.value(m.captured(1).toInt() - 1);
        from = m.capturedEnd();
    }
    return worded + text.mid(from);
}

void refuse(const QString& code, const QStringList& args)
{
    // The message carries no kRefused prefix, so worded would hand such an error back unchanged.
    throw db::DbError(words(code, args));
}

db::DbError worded(const db::DbError& refusal)
{
    // Both prefixes must stand at the very start; a refusal for another reason, or a plain
    // database error, goes back with its kind and text untouched.
    const QString said = refusal.message();
    if (!said.startsWith(kRefused + kOwed))
        return refusal;
    const QString reason = said.mid(kRefused.size() + kOwed.size());
    // The first colon ends the code, so codes may not contain one, while the JSON after it may.
    const qsizetype colon = reason.indexOf(QLatin1Char(':'));
    QStringList args;
    for (const QJsonValue& arg : QJsonDocument::fromJson(reason.mid(colon + 1).toUtf8()).array())
        args << arg.toString();
    // The general refusal prefix is put back in front, so the operator still sees that the server
    // turned the work down; the kind is set to Denied whatever it was.
    return db::DbError(db::DbError::Kind::Denied, kRefused + words(reason.left(colon), args));
}

} // namespace owed::OwedReasons
