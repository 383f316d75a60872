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
    // Before an editor throws away what was typed: "<what>已经改变，是否保存？" with 是, 否 and
    // 取消. True when the editor may close: saved by `save`, or let go.
    static bool mayLeave(const QString& what, const std::function<bool()>& save);
    // Runs a read or write; a refusal is shown as a warning and a database failure as an
    // error. `refused`, when given, runs after a refusal's warning. Returns whether it went
    // through.
    static bool attempt(const std::function<void()>& write,
                        const std::function<void(const Refusal&)>& refused = {});
};

} // namespace basedata
