#pragma once

#include <QValidator>
#include <optional>

namespace ui {

// Digits, one point and a minus only where the range allows one; a value that can no longer
// come back into the range is refused while typing. Full-width digits become plain ones. An
// exponent or more digits than a double holds stay as typed, so that the commit refuses them
// with problem() instead of a dropped key changing the value ("1e308" never becomes 1308).
// Digits past the places are typed as they come and rounded on the way in, half away from
// zero on the decimal typed: 2.675 is 2.68 and 1.005 is 1.01 at two places, never a cut 2.67.
class NumberValidator : public QValidator {
    Q_OBJECT
public:
    NumberValidator(int decimals, std::optional<double> min, std::optional<double> max, QObject* parent);
    // Digits past the places are refused by problem() instead of rounded.
    void setExactPlaces(bool exact) { m_exactPlaces = exact; }
    State validate(QString& input, int& pos) const override;
    bool acceptable(const QString& text) const { return problem(text).isEmpty(); }
    // Why `text` cannot be stored, in Chinese; empty for a complete value inside the range or
    // for empty text.
    QString problem(const QString& text) const;
    // The plain text of an acceptable `text`, rounded to the places.
    QString fitted(const QString& text) const;

private:
    int m_decimals;
    std::optional<double> m_min;
    std::optional<double> m_max;
    bool m_exactPlaces = false;
};

} // namespace ui
