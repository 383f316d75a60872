/*
 * Chooses a symbology from the text alone, then checks the text against it. Text of 8, 12 or 13
 * digits must end in the right check digit. Everything else is Code 128 and needs only printable
 * ASCII.
 */
#include "platform/report/BarcodeRule.h"

namespace rk {

namespace {

bool allDigits(const QString& text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // Empty text does not count as digits, so it falls to Code 128 and problem() accepts it.
    return !text.isEmpty();
}

bool printableAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

} // namespace

BarcodeRule::Symbology BarcodeRule::symbologyOf(const QString& text)
{
    if (!allDigits(text))
        return Symbology::Code128;
    switch (text.size()) {
    case 8: return Symbology::Ean8;
    case 12: return Symbology::UpcA;
    case 13: return Symbology::Ean13;
    default: return Symbology::Code128;
    }
}

QString BarcodeRule::symbologyName(Symbology symbology)
{
    switch (symbology) {
    case Symbology::Ean8: return QStringLiteral("EAN-8");
    case Symbology::UpcA: return QStringLiteral("UPC-A");
    case Symbology::Ean13: return QStringLiteral("EAN-13");
    case Symbology::Code128: break;
    }
    return QStringLiteral("Code 128");
}

int BarcodeRule::expectedCheckDigit(const QString& text)
{
    if (symbologyOf(text) == Symbology::Code128)
        return -1;
    // Weights alternate 3, 1 leftwards from the digit before the check digit, whatever the length.
    // For 96385074: 21+0+15+8+9+6+27 = 86, so 10 - 6 = 4; the outer remainder turns 10 into 0.
    int sum = 0;
    int weight = 3;
    for (qsizetype i = text.size() - 2; i >= 0; --i) {
        sum += weight * text.at(i).digitValue();
        weight = 4 - weight;
    }
    return (10 - sum % 10) % 10;
}

QString BarcodeRule::problem(const QString& text)
{
    const int expected = expectedCheckDigit(text);
    if (expected >= 0 && text.back().digitValue() != expected)
        return QStringLiteral("按 %1 校验，最后一位（校验位）应为 %2，而不是 %3。")
            .arg(symbologyName(symbologyOf(text))).arg(expected).arg(text.back());
    if (!printableAscii(text))
        return QStringLiteral("条码只能由数字、英文字母、空格和半角符号组成。");
    return {};
}

} // namespace rk
