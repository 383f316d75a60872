#pragma once

#include <QString>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace testing_support {

// Passes when `text` holds none of the system's own words for an error (strerror's texts),
// which an operator's message gives in Chinese.
inline ::testing::AssertionResult withoutSystemWords(const QString& text)
{
    for (int code = 1; code <= EHWPOISON; ++code) {   // the highest code Linux has
        const QString words = QString::fromLocal8Bit(std::strerror(code));
        if (text.contains(words))
            return ::testing::AssertionFailure() << "“" << words.toStdString() << "” in: " << text.toStdString();
    }
    return ::testing::AssertionSuccess();
}

} // namespace testing_support
