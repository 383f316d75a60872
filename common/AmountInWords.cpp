/*
 * Turns a money amount into whole cents, and whole cents into grouped figures or Chinese capitals.
 * centsOf does the one step on floating point, rounding and then reading the decimal digits;
 * inFigures and ofCents work on integers from there, and of() chains the two steps. What lies past
 * kMostCents comes back as no value or an empty string, so callers have to check for it.
 */
#include "common/AmountInWords.h"

#include "platform/db/SqlFunctions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace AmountInWords {

namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString kPlaces[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
const QString kGroups[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万亿")};

QChar digit(qint64 d)
{
    return kDigits.at(int(d));
}

// One group of four places (0 < group < 10000). `zeroFirst` writes 零 before a group that
// starts below its 仟 place when a higher group stands before it.
QString groupInWords(qint64 group, bool zeroFirst)
{
    QString out;
    bool zeroPending = zeroFirst;
    // Zeros are held back until a later digit needs them: 1005 gives 壹仟零伍, while the zeros that
    // end 1200 are dropped. With `zeroFirst`, 50 gives 零伍拾.
    for (int place = 3; place >= 0; --place) {
        qint64 d = group;
        for (int i = 0; i < place; ++i)
            d /= 10;
        d %= 10;
        if (d == 0) {
            zeroPending = zeroPending || !out.isEmpty();
            continue;
        }
        if (zeroPending && (!out.isEmpty() || zeroFirst))
            out += digit(0);
        zeroPending = false;
        out += digit(d) + kPlaces[place];
    }
    return out;
}

QString yuanInWords(qint64 yuan)
{
    QString out;
    // Lowest group first; four groups of four places hold the 16 digits that kMostCents allows for
    // the yuan.
    qint64 groups[4] = {};
    for (qint64& g : groups) {
        g = yuan % 10000;
        yuan /= 10000;
    }
    bool higher = false;
    bool gap = false;   // a whole group of zeros since the last group written
    for (int i = 3; i >= 0; --i) {
        if (groups[i] == 0) {
            gap = gap || higher;
            continue;
        }
        // 100050000 splits into 1, 5 and 0 and gives 壹亿零伍万, as 5 is below 1000; 100005000 gives
        // 壹亿零伍仟 because of the empty group between.
        out += groupInWords(groups[i], higher && (gap || groups[i] < 1000)) + kGroups[i];
        higher = true;
        gap = false;
    }
    return out;
}

} // namespace

std::optional<qint64> centsOf(double amount)
{
    if (!std::isfinite(amount))
        return std::nullopt;
    // The rounded amount has at most 15 significant digits, so its shortest decimal is the one
    // it was rounded to.
    const double rounded = db::roundHalfAway(amount, 2);
    // Fixed notation of the largest double takes 309 digits, so the buffer is large enough for any
    // finite amount.
    char buffer[400];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, std::abs(rounded), std::chars_format::fixed).ptr;
    const std::string_view text(buffer, size_t(end - buffer));
    const size_t dot = std::min(text.find('.'), text.size());
    const std::string_view whole = text.substr(0, dot);
    const std::string_view places = text.substr(std::min(dot + 1, text.size()));
    // At most 16 digits and two places keep the cents below 10^18, so the sums below cannot
    // overflow a qint64.
    if (whole.size() > 16 || places.size() > 2)
        return std::nullopt;
    qint64 cents = 0;
    for (const char c : whole)
        cents = cents * 10 + (c - '0');
    // Places the decimal lacks count as 0: 12.5 becomes 1250 and 12 becomes 1200.
    for (size_t place = 0; place < 2; ++place)
        cents = cents * 10 + (place < places.size() ? places[place] - '0' : 0);
    if (cents > kMostCents)
        return std::nullopt;
    return rounded < 0 ? -cents : cents;
}

QString inFigures(qint64 cents)
{
    if (cents > kMostCents || cents < -kMostCents)
        return {};
    const qint64 size = cents < 0 ? -cents : cents;
    QString whole = QString::number(size / 100);
    // Works from the right, so an inserted comma does not shift the positions still to come:
    // 1234567, then 1234,567, then 1,234,567.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(','));
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    return sign + whole + QLatin1Char('.') + QStringLiteral("%1").arg(size % 100, 2, 10, QLatin1Char('0'));
}

QString ofCents(qint64 cents)
{
    // Checked before the sign is turned, so -cents below cannot overflow.
    if (cents > kMostCents || cents < -kMostCents)
        return {};
    if (cents < 0)
        return QStringLiteral("负") + ofCents(-cents);
    const qint64 yuan = cents / 100;
    const qint64 jiao = cents / 10 % 10;
    const qint64 fen = cents % 10;
    if (cents == 0)
        return QStringLiteral("零元整");
    QString out;
    if (yuan > 0)
        out = yuanInWords(yuan) + QStringLiteral("元");
    if (jiao == 0 && fen == 0)
        return out + QStringLiteral("整");
    if (jiao > 0) {
        // A yuan ending in 0 takes a 零 before the 角: 10.50 is 壹拾元零伍角. Without any yuan there is
        // none: 0.05 is 伍分.
        if (yuan > 0 && yuan % 10 == 0)
            out += digit(0);
        out += digit(jiao) + QStringLiteral("角");
    } else if (yuan > 0) {
        out += digit(0);
    }
    if (fen > 0)
        out += digit(fen) + QStringLiteral("分");
    return out;
}

QString of(double amount)
{
    const std::optional<qint64> cents = centsOf(amount);
    return cents ? ofCents(*cents) : QString();
}

} // namespace AmountInWords
