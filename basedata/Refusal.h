#pragma once

#include <QString>
#include <stdexcept>

namespace basedata {

// An operation the data rules refuse (a missing code, a duplicate, an item still in use).
// The message is shown to the operator as it stands; `field`, when known, is the field at
// fault, so that a window can take the operator back to it.
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString& message, const QString& field = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_field(field) {}
    QString message() const { return m_message; }
    QString field() const { return m_field; }

private:
    QString m_message;
    QString m_field;
};

} // namespace basedata
