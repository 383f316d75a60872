#pragma once

#include <QString>
#include <optional>

namespace ui {

// Reading a number as an operator types it: full-width digits, point and signs (what a
// Chinese input method gives) count as their plain forms; only plain decimal notation is a
// number (no exponent, no separators), with at most kMaxDigits significant digits, which a
// double holds exactly. "-0" reads as 0.
namespace numbertext {

constexpr int kMaxDigits = 15;

// Full-width digits, point, minus and plus turned into their plain forms; nothing else changes.
QString plain(const QString& typed);

struct Reading {
    std::optional<double> value;   // empty when the text is not a number
    QString problem;               // why not, in Chinese, ready to follow the field's name
};

// Reads `typed` (trimmed, made plain). Empty text is not a number here.
Reading read(const QString& typed);

// `typed` made plain, with the thousands separators of a figure as the reports print it taken
// out ("1,000.50" is "1000.50"; full-width commas count); text grouped otherwise stays as it is.
QString ungrouped(const QString& typed);
// How many decimal places `typed` (made plain) gives, trailing zeros aside: 0 for a whole figure.
int places(const QString& typed);

// The plain text of a value that read well, with "-0" written as "0".
QString normalized(const QString& typed);

} // namespace numbertext

} // namespace ui
