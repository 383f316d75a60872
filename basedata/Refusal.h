#pragma once

#include <QString>
#include <stdexcept>

namespace basedata {

// An operation the data rules refuse (a missing code, a duplicate, an item still in use).
// The message is shown to the operator as it stands.
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace basedata
