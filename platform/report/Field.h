#pragma once

#include "platform/report/Template.h"

#include <QDateTime>
#include <QVariant>

namespace rk {

class Report;

// Handle on one field of the record being appended; setters do nothing outside append..post
// and on a field that does not exist.
class Field {
public:
    Field() = default;
    Field(Report* report, int index) : m_report(report), m_index(index) {}

    bool isNull() const;
    QString name() const;
    FieldType type() const;

    void setText(const QString& text) { set(text); }
    void setInteger(qint64 value) { set(value); }
    void setFloat(double value) { set(value); }
    void setBoolean(bool value) { set(value); }
    void setDateTime(const QDateTime& value) { set(value); }
    void setValue(const QVariant& value) { set(value); }
    void clear() { set(QVariant()); }
    QVariant value() const;

private:
    void set(const QVariant& value);

    Report* m_report = nullptr;
    int m_index = -1;
};

} // namespace rk
