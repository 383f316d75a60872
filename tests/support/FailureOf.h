#pragma once

#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <functional>

namespace testing_support {

// The failure `work` ends in; the test fails, and a default DbError comes back, when it ends well.
inline db::DbError failureOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const db::DbError& e) {
        return e;
    }
    ADD_FAILURE() << "no failure";
    return db::DbError(QString());
}

} // namespace testing_support
