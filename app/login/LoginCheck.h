#pragma once

#include "app/mainwindow/MainWindowOpening.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/ui/prompts/PromptService.h"

#include <QDate>
#include <functional>
#include <optional>

// The log-in check: opens the account set, finds the operator, verifies the password, loads
// the parameter rows and the operator's rights into a new session, refreshes the dates of a
// demonstration set and tests that the file suits this program. The session in force is not
// touched; the caller publishes `session` when `ok` is set.
class LoginCheck {
public:
    enum class Focus { None, UserName, Password };
    struct Outcome {
        bool ok = false;
        QString message;               // shown to the operator when not ok
        ui::Icon icon = ui::Icon::Warning;
        Focus focus = Focus::None;
        Session session;
        // The administrator of a server set logged in with no password and must set one now.
        bool needsFirstPassword = false;
        // The set lacks its start-up rows (StartInfo), as the log-in read them.
        bool startInfoMissing = false;
        // What the main window opens with, read with the log-in's own reads.
        std::optional<MainWindowOpening> opening;
    };

    // The claim a log-in takes beside its check on a server set: `session` answers the server's
    // process for the claim's connection once it is open (0 where none opened), whose challenge
    // the check reads with the set; `proving` is given that session's log-in to the set's
    // functions the moment the check sends its own.
    struct ClaimBeside {
        std::function<qint64()> session;
        std::function<void(const db::Connection::Statement&)> proving;
    };

    // `base` carries the values a new session starts from (title, application folder);
    // `whenRead` is called once the set is read, before a demonstration set's dates are refreshed
    // or the set is upgraded.
    // The check's connection to the set, kept by the thread (SharedConnections) once open;
    // none, with `error` told, where it does not open or is no account set.
    static db::ConnectionPtr openSet(const QString& filePath, QString* error = nullptr);
    static Outcome run(const QString& filePath, const QString& userName, const QString& password,
                       const Session& base, const QDate& today, const std::function<void()>& whenRead = {},
                       const ClaimBeside& claim = {});
};
