#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

// The current row of a streaming read, read straight from the engine's result: nothing is
// copied until a value is asked for. Valid only inside the callback that receives it. Callers
// look a column up by name once (indexOf) and then read by index.
class RowView {
public:
    explicit RowView(const QStringList& columns) : m_columns(columns) {}
    virtual ~RowView() = default;
    RowView(const RowView&) = delete;
    RowView& operator=(const RowView&) = delete;

    int fieldCount() const { return int(m_columns.size()); }
    const QStringList& columns() const { return m_columns; }
    // Without regard to case; -1 when there is none.
    int indexOf(const QString& name) const;
    // As indexOf, but a missing name throws DbError, as a misspelt field should.
    int column(const QString& name) const;

    virtual bool isNull(int index) const = 0;
    virtual QVariant value(int index) const = 0;    // NULL reads as an invalid QVariant
    virtual QString text(int index) const = 0;      // NULL reads as ""
    virtual double number(int index) const = 0;     // NULL or a text that is not a number reads as 0
    virtual qint64 integer(int index) const = 0;    // likewise
    // Appends text(index) to `to` in UTF-8; the engines copy the text they hold as it is.
    virtual void appendUtf8(int index, QByteArray& to) const { to += text(index).toUtf8(); }

    // A REAL as text in plain decimals, however large or small: 3000000, never 3e+06.
    static QString realText(double value);

protected:
    void check(int index) const;

private:
    const QStringList& m_columns;
};

} // namespace db
