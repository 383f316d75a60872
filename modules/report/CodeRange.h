#pragma once

#include <QString>
#include <QVariantList>

// A range of basic-data codes typed into a from box and a to box; either may stay empty.
struct CodeRange {
    QString from;
    QString to;

    CodeRange() = default;
    CodeRange(const QString& fromText, const QString& toText) : from(fromText.trimmed()), to(toText.trimmed()) {}

    // " 全部", " 小于等于" + to, " 大于等于" + from, or from + "--" + to.
    QString description() const;
    // How `to` bounds the codes: up to it together with every code that begins with it, or
    // plainly up to it in text order.
    enum class Upper { WithPrefix, Plain };
    // " AND ..." on `column` (a code-owned name): codes from `from` upwards and up to `to`.
    // The codes are bound and compared literally, so "%", "_" and quotes in a code match only
    // themselves.
    QString condition(const QString& column, QVariantList& params, Upper upper = Upper::WithPrefix) const;
};
