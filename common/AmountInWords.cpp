#include "common/AmountInWords.h"

#include "platform/db/SqlFunctions.h"

#include <QtMath>

#include <cmath>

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
        out += groupInWords(groups[i], higher && (gap || groups[i] < 1000)) + kGroups[i];
        higher = true;
        gap = false;
    }
    return out;
}

} // namespace

std::optional<qint64> centsOf(double amount)
{
    // Compared before the cast, which is undefined for a double past qint64's range.
    const double cents = db::roundHalfAway(amount, 2) * 100;
    if (!std::isfinite(cents) || std::abs(cents) > double(kMostCents))
        return std::nullopt;
    return qRound64(cents);
}

QString ofCents(qint64 cents)
{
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
