// A delivery note's total in capitals says the figure printed beside it, for every total a bill
// can hold: from 0.00 to 10^15, its 销售金额 bound, each line typed with at most 15 digits. The
// words are read back here into cents by a reader of their own, so a wrong cent, a dropped place
// or a figure printed short shows as two different numbers.
#include "billframe/store/ShopPrint.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"
#include "tests/billframe/BillFixture.h"

#include <optional>

namespace {

// The cents that words such as 壹仟零贰拾万叁仟零肆拾元零伍角陆分 or 负壹元整 say.
std::optional<qint64> centsSaid(QString words)
{
    const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    const bool negative = words.startsWith(QStringLiteral("负"));
    if (negative)
        words.remove(0, 1);
    qint64 yuan = 0;
    qint64 section = 0;   // below the next 万, 亿 or 万亿
    qint64 digit = 0;
    qint64 cents = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QChar c = words.at(i);
        if (const qsizetype d = digits.indexOf(c); d >= 0)
            digit = d;
        else if (c == u'拾' || c == u'佰' || c == u'仟') {
            section += digit * (c == u'拾' ? 10 : c == u'佰' ? 100 : 1000);
            digit = 0;
        } else if (c == u'万' && words.mid(i + 1, 1) == QStringLiteral("亿")) {
            yuan += (section + digit) * 1'000'000'000'000;
            section = digit = 0;
            ++i;
        } else if (c == u'亿' || c == u'万') {
            yuan += (section + digit) * (c == u'亿' ? 100'000'000 : 10'000);
            section = digit = 0;
        } else if (c == u'元') {
            yuan += section + digit;
            section = digit = 0;
        } else if (c == u'角' || c == u'分') {
            cents += digit * (c == u'角' ? 10 : 1);
            digit = 0;
        } else if (c != u'整')
            return std::nullopt;
    }
    const qint64 said = yuan * 100 + cents;
    return negative ? -said : said;
}

// The cents a printed figure such as 1,234,567.80 says.
std::optional<qint64> centsPrinted(QString figure)
{
    figure.remove(QLatin1Char(','));
    const qsizetype dot = figure.indexOf(QLatin1Char('.'));
    if (dot < 0 || figure.size() - dot != 3)
        return std::nullopt;
    figure.remove(dot, 1);
    bool ok = false;
    const qint64 cents = figure.toLongLong(&ok);
    return ok ? std::optional<qint64>(cents) : std::nullopt;
}

class TotalInWordsTest : public BillFixture {
protected:
    // The delivery note's two totals of a sale with `lines` as its 销售金额: after 合计金额： and
    // after 人民币大写：.
    std::pair<QString, QString> printedTotals(const QStringList& lines)
    {
        QStringList selects;
        for (const QString& line : lines)
            selects << QStringLiteral("SELECT CAST('%1' AS REAL) AS famountTax").arg(line);
        const db::Recordset rows = db().query(selects.join(QStringLiteral(" UNION ALL ")));
        rk::Report report;
        report.setTemplate(rk::DefaultTemplates::bill(4));
        ShopPrint().applyTo(report, db(), 0, rows);
        report.generate();
        std::pair<QString, QString> totals;
        for (const QString& text : report.pageTexts(1)) {
            if (text.startsWith(QStringLiteral("合计金额：")))
                totals.first = text.mid(5);
            if (text.startsWith(QStringLiteral("人民币大写：")))
                totals.second = text.mid(6);
        }
        return totals;
    }
};

TEST_F(TotalInWordsTest, TheWordsSayTheFigurePrintedBesideThemUpToTheLargestTotal)
{
    const struct {
        QStringList lines;
        qint64 cents;   // worked by hand
    } totals[] = {
        {{QStringLiteral("0")}, 0},
        {{QStringLiteral("0.01")}, 1},
        {{QStringLiteral("0.1")}, 10},
        {{QStringLiteral("0.99")}, 99},
        {{QStringLiteral("1")}, 100},
        {{QStringLiteral("10.01")}, 1001},
        {{QStringLiteral("9999.99")}, 999999},
        {{QStringLiteral("10000")}, 1000000},
        {{QStringLiteral("99999999.99")}, 9999999999},
        {{QStringLiteral("100000000")}, 10000000000},
        {{QStringLiteral("100000000.5"), QStringLiteral("0.5")}, 10000000100},
        {{QStringLiteral("999999999999.99")}, 99999999999999},
        {{QStringLiteral("1000000000000")}, 100000000000000},
        {{QStringLiteral("9999999999999.99")}, 999999999999999},
        {{QStringLiteral("9999999999999.99"), QStringLiteral("9999999999999.99")}, 1999999999999998},
        {{QStringLiteral("90000000000000.1"), QStringLiteral("0.02")}, 9000000000000012},
        {{QStringLiteral("99999999999999.9"), QStringLiteral("99999999999999.9"), QStringLiteral("99999999999999.9")}, 29999999999999970},
        {{QStringLiteral("999999999999999")}, 99999999999999900},
        {{QStringLiteral("999999999999999"), QStringLiteral("0.99")}, 99999999999999999},
        {{QStringLiteral("500000000000000"), QStringLiteral("500000000000000")}, 100000000000000000},
        {{QStringLiteral("-999999999999999"), QStringLiteral("-0.99")}, -99999999999999999},
        {{QStringLiteral("2.675"), QStringLiteral("1.005")}, 369},
    };
    for (const auto& t : totals) {
        SCOPED_TRACE(t.lines.join(QStringLiteral(" + ")).toStdString());
        const auto [figure, words] = printedTotals(t.lines);
        EXPECT_EQ(centsPrinted(figure), t.cents) << figure.toStdString();
        EXPECT_EQ(centsSaid(words), t.cents) << words.toStdString();
    }
}

// The reader above, on words worked by hand, so that it is not the writer's twin.
TEST_F(TotalInWordsTest, TheReaderReadsWordsWorkedByHand)
{
    EXPECT_EQ(centsSaid(QStringLiteral("壹仟零贰拾万叁仟零肆拾元零伍角陆分")), 1020304056);
    EXPECT_EQ(centsSaid(QStringLiteral("壹亿零壹万元整")), 10001000000);
    EXPECT_EQ(centsSaid(QStringLiteral("壹仟万亿元整")), 100000000000000000);
    EXPECT_EQ(centsSaid(QStringLiteral("负贰拾伍元叁角")), -2530);
    EXPECT_EQ(centsSaid(QStringLiteral("伍分")), 5);
    EXPECT_EQ(centsPrinted(QStringLiteral("1,000,000,000,000,000.00")), 100000000000000000);
}

} // namespace
