#pragma once

#include "platform/db/AccountSetLock.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/support/OtherProgram.h"

#include <QString>
#include <memory>
#include <unistd.h>

namespace testing_support {

// Another computer logged in to a set as operator `operatorId`: it holds the session's claim and
// saves one row into the set's table probe (who INTEGER) each time the test asks. It says how
// each request went on one line: "saved" or the refusal; "held" or why its claim no longer
// stands; "in" or the refusal of a new log-in.
class SavingProgram {
public:
    SavingProgram(const QString& set, int operatorId)
    {
        if (::pipe(m_ask) != 0)
            return;
        const int ask = m_ask[0];
        m_program = std::make_unique<OtherProgram>([set, operatorId, ask](const OtherProgram::Say& say) {
            QString refusal;
            std::unique_ptr<db::AccountSetLock> claim = db::AccountSetLock::take(set, db::AccountSetLock::Kind::Shared, &refusal);
            const db::ConnectionPtr c = claim ? db::Connection::open(set, &refusal) : nullptr;
            if (!c)
                return say(refusal.toUtf8());
            claim->nameHolder(operatorId);
            say("in");
            char request = 0;
            while (::read(ask, &request, 1) == 1) {
                if (request == 'l') {
                    // A new log-in claims the set before the old session's claim ends.
                    std::unique_ptr<db::AccountSetLock> again = db::AccountSetLock::take(set, db::AccountSetLock::Kind::Shared, &refusal);
                    if (!again) {
                        say(oneLine(refusal));
                        continue;
                    }
                    again->nameHolder(operatorId);
                    claim = std::move(again);
                    say("in");
                    continue;
                }
                if (request == 'r') {
                    QString why;
                    say(claim->renew(&why) == db::AccountSetLock::Standing::Held ? QByteArray("held") : oneLine(why));
                    continue;
                }
                try {
                    db::Transaction tx(*c);
                    c->execute(QStringLiteral("INSERT INTO probe (who) VALUES (?)"), {operatorId});
                    tx.commit();
                    say("saved");
                } catch (const db::DbError& e) {
                    say(oneLine(e.message()));
                }
            }
        });
        ::close(m_ask[0]);
        m_in = m_program->next();
    }
    ~SavingProgram()
    {
        m_program.reset();
        ::close(m_ask[1]);
    }
    SavingProgram(const SavingProgram&) = delete;
    SavingProgram& operator=(const SavingProgram&) = delete;

    // "in" once logged in, else why not.
    QByteArray loggedIn() const { return m_in; }
    QByteArray save() { return ask('s'); }
    QByteArray standing() { return ask('r'); }
    QByteArray logInAgain() { return ask('l'); }
    void stop() { m_program->stop(); }
    void resume() { m_program->resume(); }

private:
    static QByteArray oneLine(const QString& text) { return text.toUtf8().replace('\n', ' '); }

    QByteArray ask(char request)
    {
        if (::write(m_ask[1], &request, 1) != 1)
            return {};
        return m_program->next();
    }

    int m_ask[2] = {-1, -1};
    std::unique_ptr<OtherProgram> m_program;
    QByteArray m_in;
};

} // namespace testing_support
