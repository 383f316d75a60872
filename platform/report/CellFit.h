#pragma once

#include <QFont>
#include <QString>
#include <optional>

namespace rk {

// What a cell prints so that a page never shows part of a figure: a figure that is too wide
// is drawn smaller, down to kMinimumPoints, and beyond that as "###"; other text is cut at
// its end with "…", never inside a number (wrapped text: its last line that has room), and
// a text with digits in it (a bill number, a code) is first drawn smaller as a figure is.
// Fonts are twip fonts (pixel size = points x 20), so what is measured here is what every
// device prints.
class CellFit {
public:
    static constexpr double kMinimumPoints = 6.0;
    static inline const QString kTooNarrow = QStringLiteral("###");
    // Text is kept this many twips narrower than its room, so rounding on any device keeps it in.
    static constexpr double kSlack = 1.0;

    struct Result {
        QString text;   // wrapped text comes back broken into lines ('\n')
        QFont font;
    };

    // `room` is the cell's inner size in twips; `figure`: the cell is of a column of figures (a
    // numeric or date field), printed whole, smaller, or as "###". Any other text, a code,
    // barcode or bill number of digits too, is text, printed smaller or cut, never as "###".
    static Result fit(const QString& text, const QFont& font, QSizeF room, bool wrap, bool figure);
    // A column heading: on one line, smaller down to kMinimumPoints where it needs to be, so
    // that a word such as 计量单位 is not broken; wrapped only where even that does not fit.
    static Result heading(const QString& text, const QFont& font, QSizeF room);
    // Whether `text` of a column of figures (`figure`) prints as "###" in `width` twips; quick
    // for the many figures of a column that are short enough to need no measuring.
    static bool printsAsHashes(const QString& text, const QFont& font, double width, bool figure);
    // The lines word wrapping gives in `width`; a word longer than a line breaks inside.
    static QStringList wrappedLines(const QString& text, const QFont& font, double width);

private:
    // Digits with only signs, separators, date and time marks, % and currency signs.
    static bool isFigure(const QString& text);
    static QFont smallest(const QFont& font);
    // The widest character a figure may hold, at the smallest size.
    static double widestFigureChar(const QFont& font);
    // The font, or a smaller one down to the smallest size, that fits `text` in `width`.
    static std::optional<QFont> smallerFont(const QString& text, const QFont& font, double width);
    static QString cut(const QString& text, const QFont& font, double width, bool marked = false);
    static QString wrapped(const QString& text, const QFont& font, QSizeF room);
};

} // namespace rk
