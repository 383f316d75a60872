#pragma once

#include <QStringList>
#include <QVariant>
#include <functional>

namespace rk {

// One row of the designer's property sheet: how to read and write one setting.
struct Property {
    enum class Kind { Text, Millimetres, Integer, Check, Choice, EditableChoice, Font, Color };
    QString label;
    Kind kind = Kind::Text;
    std::function<QVariant()> get;
    std::function<void(const QVariant&)> set;
    QStringList choices;   // Choice: value is the index; EditableChoice: value is the text
};

} // namespace rk
