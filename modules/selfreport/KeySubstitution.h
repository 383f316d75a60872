#pragma once

#include "modules/selfreport/ReportKey.h"

#include <QList>
#include <QString>
#include <optional>

// Putting the values of report keys into a report's SQL text. The text is scanned once from
// the start; at each place the longest key written there is replaced, and an inserted value
// is never scanned again, so neither a key inside a longer key nor a value holding a key's
// text is replaced twice. Key texts match case-sensitively.
namespace keysubstitution {

struct KeyValue {
    QString key;
    QString literal;   // the text that stands in the SQL for the key
};

// The catalogue keys that the scan finds in `sql`, in catalogue order, each once.
QList<ReportKey> keysIn(const QList<ReportKey>& catalogue, const QString& sql);

// The SQL text a typed or picked value takes for `key`: a number as a plain decimal (empty
// gives 0, a negative one in brackets), a date as yyyy-MM-dd, any other value with its single
// quotes doubled, to stand between the quotes the report's author wrote. A value that is not
// of the key's type gives nullopt and, in `error`, the message naming the key.
std::optional<QString> literalFor(const ReportKey& key, const QString& value, QString* error);

QString substitute(const QString& sql, const QList<KeyValue>& values);

// `sql` with every catalogue key it holds given an empty value, as a run with nothing typed
// would have it.
QString withEmptyValues(const QList<ReportKey>& catalogue, const QString& sql);

} // namespace keysubstitution
