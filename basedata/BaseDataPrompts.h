#pragma once

#include <QString>
#include <functional>

namespace basedata {

// The messages of the basic-data windows, titled with the session's message title.
class BaseDataPrompts {
public:
    static void warn(const QString& text);
    static void error(const QString& text);
    static bool confirm(const QString& text);
    // Runs a read or write; a refusal is shown as a warning and a database failure as an
    // error. Returns whether it went through.
    static bool attempt(const std::function<void()>& write);
};

} // namespace basedata
