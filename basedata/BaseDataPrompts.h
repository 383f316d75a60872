#pragma once

#include <QString>
#include <functional>

namespace basedata {

class Refusal;

// The messages of the basic-data windows, titled with the session's message title.
class BaseDataPrompts {
public:
    static void warn(const QString& text);
    static void error(const QString& text);
    static bool confirm(const QString& text);
    // Runs a read or write; a refusal is shown as a warning and a database failure as an
    // error. `refused`, when given, runs after a refusal's warning. Returns whether it went
    // through.
    static bool attempt(const std::function<void()>& write,
                        const std::function<void(const Refusal&)>& refused = {});
};

} // namespace basedata
