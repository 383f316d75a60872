#pragma once

#include "billframe/store/StockPosting.h"

#include <QMap>
#include <ostream>

// A failed comparison of stock levels prints their figures (item: quantity / amount), where
// gtest would print their bytes.
inline void PrintTo(const StockPosting::Level& level, std::ostream* out)
{
    *out << level.qty << " / " << level.amount;
}

inline void PrintTo(const QMap<qint64, StockPosting::Level>& levels, std::ostream* out)
{
    *out << '{';
    for (auto it = levels.cbegin(); it != levels.cend(); ++it) {
        *out << (it == levels.cbegin() ? "" : ", ") << it.key() << ": ";
        PrintTo(it.value(), out);
    }
    *out << '}';
}
