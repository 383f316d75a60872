#pragma once

#include "platform/report/Template.h"
#include "platform/ui/grid/DisplayFormat.h"

#include <QVariant>
#include <optional>

namespace rk {

// Turns one stored value into the text a cell or box prints: numbers through the grids'
// format dialect, dates through Qt date patterns, text unchanged.
class ValueFormatter {
public:
    ValueFormatter(FieldType type, const QString& format, bool zeroBlank);
    QString operator()(const QVariant& value) const;

    // A number stored as a number or as C-locale text; nullopt otherwise.
    static std::optional<double> toNumber(const QVariant& value);
    // A date-time stored as such or as ISO text; invalid otherwise.
    static QDateTime toDateTime(const QVariant& value);
    static QString decimalText(double value);
    // The same text appended to `to` (plain ASCII, so as Latin-1 and UTF-8 alike).
    static void appendDecimalText(QByteArray& to, double value);
    // A value as text, a floating-point number in plain decimals (3000000, never 3e+06).
    static QString plainText(const QVariant& value);

private:
    QString number(const QVariant& value) const;
    QString dateTime(const QVariant& value) const;

    FieldType m_type;
    QString m_pattern;
    ui::DisplayFormat m_format;
    bool m_zeroBlank;
};

} // namespace rk
