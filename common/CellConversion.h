#pragma once

#include <QString>
#include <stdexcept>

// Values of grid cell texts as the bill save writes them. A text that is not a number is a
// type mismatch, raised to the caller, which shows it and rolls back.
namespace cellconv {

class TypeMismatch : public std::runtime_error {
public:
    explicit TypeMismatch(const QString& text)
        : std::runtime_error(QStringLiteral("类型不匹配: \"%1\"").arg(text).toStdString()) {}
};

// Empty is 0; a fraction goes to the nearest integer, a half to the even neighbour.
qint32 changeToNumber(const QString& text);
// Empty is 0.
double changeToFloat(const QString& text);
QString changeToString(const QString& text);

} // namespace cellconv
