/*
 * Checks a typed host or port on its trimmed text and returns a message for the first problem
 * found, or an empty string.
 */
#include "app/widgets/ServerAddressCheck.h"

#include <algorithm>

namespace ServerAddressCheck {

namespace {

// The full-width forms of ASCII and the ideographic space, which a Chinese input method types.
bool isFullWidth(QChar c)
{
    // U+FF01 to U+FF5E mirror ASCII 0x21 to 0x7E; U+3000 is the ideographic space.
    return (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E) || c.unicode() == 0x3000;
}

bool hasFullWidth(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), isFullWidth);
}

} // namespace

// The full-width test comes before the one for spaces because U+3000 also counts as a space, and
// the operator should be told to switch input mode.
QString hostProblem(const QString& host, const QString& label, bool required)
{
    const QString typed = host.trimmed();
    if (typed.isEmpty())
        return required ? QStringLiteral("有备用服务器时，请填写%1的名称或地址。").arg(label) : QString();
    if (hasFullWidth(typed))
        return QStringLiteral("%1“%2”中有全角字符，请切换到半角（英文）输入后重新填写。").arg(label, typed);
    if (std::any_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isSpace(); }))
        return QStringLiteral("%1“%2”中有空格，服务器的名称或地址里不能有空格。").arg(label, typed);
    if (typed.contains(QLatin1Char(',')))
        return QStringLiteral("%1一栏只填一个服务器的名称或地址；另一台服务器请填在“备用服务器”一栏。").arg(label);
    return {};
}

QString portProblem(const QString& port, const QString& label)
{
    const QString typed = port.trimmed();
    if (typed.isEmpty())
        return {};
    if (hasFullWidth(typed))
        return QStringLiteral("%1“%2”是全角字符，请切换到半角（英文）输入，填 1 到 65535 之间的数字。").arg(label, typed);
    const bool digits = std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // The length test keeps the number small enough for toInt. "65535" and "00080" pass; "0",
    // "65536" and "123456" do not.
    if (!digits || typed.size() > 5 || typed.toInt() < 1 || typed.toInt() > 65535)
        return QStringLiteral("%1应是 1 到 65535 之间的数字，空白表示默认的 5432。").arg(label);
    return {};
}

} // namespace ServerAddressCheck
