#pragma once

#include <QString>
#include <QVariantList>

// A piece of a WHERE clause with its bound values: the text holds only code-owned names,
// operators and "?" placeholders, one per value, in order.
struct SqlWhere {
    QString text;
    QVariantList params;

    bool isEmpty() const { return text.isEmpty(); }
    void append(const QString& piece, const QVariantList& values = {})
    {
        text += piece;
        params += values;
    }
    void append(const SqlWhere& other) { append(other.text, other.params); }
};
