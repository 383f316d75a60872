#pragma once

#include <QByteArray>
#include <QVariantList>

#include <libpq-fe.h>

#include <vector>

namespace db {

// The values of one statement as libpq takes them: text the server types by context, or
// numbers and bytes of a type of their own.
struct PgBound {
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;
    QByteArray signature;   // the types, as part of the prepared statement's key

    explicit PgBound(const QVariantList& params);

    // A real number as the server reads it, its infinities and NaN included.
    static QByteArray realText(double value);

private:
    void bind(size_t i, const QVariant& v);
};

} // namespace db
