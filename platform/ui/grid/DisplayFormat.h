#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace ui {

// The display-format dialect of list and report columns: "#,###0.00", "#.##%", "¥#,##0.00",
// the named formats (Currency, Short/Medium/Long Date), "@" and "无". Formats only change what
// is shown; a text that is not a plain decimal (or, for date formats, an ISO date) shows as stored.
class DisplayFormat {
public:
    DisplayFormat() = default;
    static DisplayFormat parse(const QString& pattern);

    QString apply(const QString& text) const;
    // The shortest decimal text that reads back as value, never in exponent form.
    static QString decimalText(double value);
    // The same text appended to `to` (plain ASCII, so as Latin-1 and UTF-8 alike).
    static void appendDecimalText(QByteArray& to, double value);
    // value rounded half away from zero to decimals places, no grouping ("12.50").
    static QString fixed(double value, int decimals);
    static QString fixed(const QString& decimal, int decimals);
    bool isEmpty() const { return m_kind == Kind::None; }

    // A figure as a spreadsheet holds it: the value this format shows, rounded as it shows it,
    // and the spreadsheet's number format that shows that value as this format does, its places
    // and separators included. Nothing for a format of no number or a text that is no decimal.
    struct SheetFigure {
        double value = 0;
        QString format;
    };
    std::optional<SheetFigure> sheetFigure(const QString& text) const;
    bool isNumeric() const { return m_kind == Kind::Number; }

private:
    enum class Kind { None, Number, Date };
    Kind m_kind = Kind::None;
    QString m_prefix;
    QString m_suffix;
    bool m_grouping = false;
    bool m_percent = false;
    int m_minInt = 0;
    int m_minFrac = 0;
    int m_maxFrac = 0;
    QString m_datePattern;

    // The digits `text` shows with, rounded and padded; false for a text that is no decimal.
    struct Digits {
        bool negative = false;
        bool zero = false;
        QString intPart;
        QString fracPart;
    };
    bool shownDigits(const QString& text, Digits& digits) const;
    QString applyNumber(const QString& text) const;
    QString applyDate(const QString& text) const;
};

} // namespace ui
