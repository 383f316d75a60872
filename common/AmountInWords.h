#pragma once

#include <QString>

#include <optional>

// An amount of money in Chinese capitals (人民币大写), as a cheque or a delivery note writes it:
// 壹万贰仟叁佰肆拾伍元陆角柒分. A run of zeros between two digits writes one 零; a 元 place of
// 0 before a 角 writes 零 after 元; a 角 of 0 before a 分 writes 零 in its place; an amount
// ending at 元 ends in 整. A negative amount starts with 负.
//
// The words have places up to 仟万亿, so they write amounts below 10^16 yuan, well past the
// 10^15 a stored figure may reach. An amount they cannot write (beyond that, or not a number)
// gives no words at all rather than wrong ones.
namespace AmountInWords {

// The largest number of cents the words write, either side of zero.
inline constexpr qint64 kMostCents = 999'999'999'999'999'999;

// The amount rounded to the cent, where the words can write it: the decimal the amount reads as,
// rounded half away from zero, in whole cents (a double times 100 loses the cents past 10^13).
std::optional<qint64> centsOf(double amount);
// `cents` in figures with the thousands marked, as a printed total shows it: 1,234,567.80.
// Worked on the whole cents, so every total the words write prints whole; "" past them.
QString inFigures(qint64 cents);
// `cents` in hundredths of a yuan.
QString ofCents(qint64 cents);
// The amount rounded to the cent first.
QString of(double amount);

} // namespace AmountInWords
