/*
 * Settles the text and the font a cell prints, by measuring the text in its own font and in
 * smaller ones. fit() and heading() choose among three means: smallerFont() shrinks the text on
 * one line, wrapped() breaks it into lines that fit the height, and cut() ends it with an
 * ellipsis. printsAsHashes() answers ahead of fit() whether a figure is too wide even at the
 * smallest size, so the two must keep measuring alike.
 */
#include "platform/report/CellFit.h"

#include <QFontMetricsF>
#include <QHash>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace rk {

namespace {

// isFigure() accepts these besides digits, and widestFigureChar() measures them, so a mark added
// here counts in both.
const QString kFigureMarks = QStringLiteral(",.-+:/%()¥$ ");
const QChar kEllipsis(0x2026);

bool inFigure(const QString& text, qsizetype i)
{
    if (i < 0 || i >= text.size())
        return false;
    const QChar ch = text.at(i);
    if (ch.isDigit())
        return true;
    // A separator counts inside a number only: 1,234.5
    return (ch == QLatin1Char(',') || ch == QLatin1Char('.')) && i > 0 && i + 1 < text.size()
           && text.at(i - 1).isDigit() && text.at(i + 1).isDigit();
}

int pixelSizeOf(const QFont& font)
{
    // pixelSize() is -1 for a font set in points; 9 points then give 180.
    return font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 20);
}

} // namespace

bool CellFit::isFigure(const QString& text)
{
    bool digit = false;
    for (const QChar ch : text) {
        if (ch.isDigit())
            digit = true;
        else if (!kFigureMarks.contains(ch))
            return false;
    }
    return digit;
}

QFont CellFit::smallest(const QFont& font)
{
    QFont f = font;
    // A font already below the minimum keeps its own size, so nothing is enlarged here.
    f.setPixelSize(qMin(pixelSizeOf(font), qRound(kMinimumPoints * 20)));
    return f;
}

double CellFit::widestFigureChar(const QFont& font)
{
    static QHash<QString, double> known;
    const QFont small = smallest(font);
    const auto found = known.constFind(small.key());
    if (found != known.constEnd())
        return *found;
    const QFontMetricsF metrics(small);
    double widest = 1;
    const QString chars = QStringLiteral("0123456789") + kFigureMarks;
    for (const QChar ch : chars)
        widest = qMax(widest, metrics.horizontalAdvance(ch));
    known.insert(small.key(), widest);
    return widest;
}

bool CellFit::printsAsHashes(const QString& text, const QFont& font, double width, bool figure)
{
    if (!figure || text.isEmpty())
        return false;
    // The count times the widest character is an upper bound: 8 characters of at most 60 need 480
    // and fit a width of 500 unmeasured. It holds for isFigure() text alone, whose characters were
    // all among those measured.
    if (isFigure(text) && double(text.size()) * widestFigureChar(font) <= width - kSlack)
        return false;
    return QFontMetricsF(smallest(font)).horizontalAdvance(text) > width - kSlack;
}

std::optional<QFont> CellFit::smallerFont(const QString& text, const QFont& font, double width)
{
    const double room = width - kSlack;
    const double wide = QFontMetricsF(font).horizontalAdvance(text);
    if (wide <= room)
        return font;
    const int smallestSize = pixelSizeOf(smallest(font));
    QFont f = font;
    // Advances grow with the size, so the first guess is close; a few steps mend rounding.
    for (int size = qMin(pixelSizeOf(font) - 1, int(std::floor(pixelSizeOf(font) * room / wide)));
         size >= smallestSize; size -= qMax(1, size / 100)) {
        f.setPixelSize(size);
        if (QFontMetricsF(f).horizontalAdvance(text) <= room)
            return f;
    }
    return std::nullopt;
}

// Cut at the end with "…" (`marked`: even when it fits); never inside a number, so no part
// of one shows.
QString CellFit::cut(const QString& text, const QFont& font, double width, bool marked)
{
    const QFontMetricsF metrics(font);
    if (!marked && metrics.horizontalAdvance(text) <= width - kSlack)
        return text;
    const double room = width - kSlack - metrics.horizontalAdvance(kEllipsis);
    qsizetype kept = 0;
    while (kept < text.size()) {
        // A surrogate pair is taken as one step, so the cut does not split a character.
        const qsizetype next = kept + (text.at(kept).isHighSurrogate() && kept + 1 < text.size() ? 2 : 1);
        if (metrics.horizontalAdvance(text.left(next)) > room)
            break;
        kept = next;
    }
    // "AB 12345" with room up to the 3 goes back to "AB ", then loses the space and prints "AB…".
    // At the end of the text inFigure() is false, so a number that fits whole stays.
    while (kept > 0 && inFigure(text, kept) && inFigure(text, kept - 1))
        --kept;
    while (kept > 0 && text.at(kept - 1).isSpace())
        --kept;
    return text.left(kept) + kEllipsis;
}

QStringList CellFit::wrappedLines(const QString& text, const QFont& font, double width)
{
    QStringList lines;
    // The layout does not break at '\n' itself, so each paragraph is laid out on its own.
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(qMax(1.0, width - kSlack));
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines << QString();
    }
    return lines;
}

// Lines that fit the height; the last one shown ends with "…" when more would follow.
QString CellFit::wrapped(const QString& text, const QFont& font, QSizeF room)
{
    QStringList lines = wrappedLines(text, font, room.width());
    // One line always shows, however low the cell.
    const int fitting = qMax(1, int(std::floor(room.height() / QFontMetricsF(font).lineSpacing() + 1e-6)));
    if (lines.size() > fitting) {
        // Of five lines where three fit, the first two stay and the other three are joined and cut
        // as one. The mark is forced because short lines joined may fit, and the reader must still
        // see that lines are missing.
        const QString rest = lines.mid(fitting - 1).join(QLatin1Char(' '));
        lines = lines.mid(0, fitting - 1);
        lines << cut(rest, font, room.width(), true);
    }
    return lines.join(QLatin1Char('\n'));
}

CellFit::Result CellFit::fit(const QString& text, const QFont& font, QSizeF room, bool wrap, bool figure)
{
    if (text.isEmpty())
        return {text, font};
    if (figure) {
        if (const std::optional<QFont> smaller = smallerFont(text, font, room.width()))
            return {text, *smaller};
        // The marks themselves may need shrinking; where even that fails they are given at the
        // smallest size.
        return {kTooNarrow, smallerFont(kTooNarrow, font, room.width()).value_or(smallest(font))};
    }
    if (wrap)
        return {wrapped(text, font, room), font};
    // A code or a text with numbers in it rather prints smaller than cut.
    if (std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isDigit(); }))
        if (const std::optional<QFont> smaller = smallerFont(text, font, room.width()))
            return {text, *smaller};
    return {cut(text, font, room.width()), font};
}

CellFit::Result CellFit::heading(const QString& text, const QFont& font, QSizeF room)
{
    if (text.isEmpty() || text.contains(QLatin1Char('\n')))
        return {wrapped(text, font, room), font};
    if (const std::optional<QFont> smaller = smallerFont(text, font, room.width()))
        return {text, *smaller};
    // Wrapping goes back to the full font, since shrinking did not bring the heading onto one
    // line.
    return {wrapped(text, font, room), font};
}

} // namespace rk
