#pragma once

#include <QValidator>
#include <optional>

namespace ui {

// Digits, one point and a minus only where the range allows one; a value that can no longer
// come back into the range is refused while typing.
class NumberValidator : public QValidator {
    Q_OBJECT
public:
    NumberValidator(int decimals, std::optional<double> min, std::optional<double> max, QObject* parent);
    State validate(QString& input, int& pos) const override;
    bool acceptable(const QString& text) const;   // a complete value inside the range, or empty

private:
    int m_decimals;
    std::optional<double> m_min;
    std::optional<double> m_max;
};

} // namespace ui
