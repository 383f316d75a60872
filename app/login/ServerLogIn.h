#pragma once

#include "app/login/LoginCheck.h"
#include "platform/db/AccountSetLock.h"

#include <QString>
#include <memory>

class QWidget;

// The log-in's exchanges with a server set, run off the window's thread: the log-in check, and
// the claim on the set on a connection of its own, which opens beside the check and takes the
// claim with the operator's proof beside the check's own (the set's functions claim for a
// logged-in operator only), before the check writes anything. Once they have lasted
// about a second a window says the log-in waits for the server and offers 取消; after
// kSeconds, connecting included, the log-in gives up. The window's thread goes on painting
// meanwhile; it lends the check the connection it keeps to the set, and keeps the check's for the
// session's work afterwards.
class ServerLogIn {
public:
    static constexpr int kSeconds = 20;
    static constexpr int kShowAfterMs = 1000;

    struct Result {
        std::unique_ptr<db::AccountSetLock> presence;   // null where the claim was refused
        QString claimRefusal;
        LoginCheck::Outcome outcome;
    };
    static Result run(QWidget* parent, const QString& setName, const QString& userName, const QString& password,
                      const Session& base, const QDate& today);
};
