/*
 * Finds report keys in SQL text and replaces them with literals made from typed values. One scan
 * serves both keysIn and substitute, so with the same keys the ones listed are exactly the ones
 * replaced. A caller lists the keys, converts each value with literalFor and passes the literals
 * to substitute, which inserts them as they are; withEmptyValues runs that whole path with empty
 * input.
 */
#include "modules/selfreport/KeySubstitution.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace keysubstitution {

namespace {

// Longest first, so that at one place a longer key wins over a key that begins it.
QStringList byLength(QStringList keys)
{
    // An empty key would match everywhere and move the scan on by nothing, so it would never end.
    // The scan also uses the empty string to report that no key matched.
    keys.removeAll(QString());
    std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return keys;
}

// Calls found(key, at) for every key occurrence the one-pass scan replaces.
template <typename Found>
void scan(const QString& sql, const QStringList& longestFirst, Found found)
{
    for (qsizetype at = 0; at < sql.size();) {
        const QStringView rest = QStringView(sql).mid(at);
        const auto hit = std::find_if(longestFirst.begin(), longestFirst.end(),
                                      [rest](const QString& key) { return rest.startsWith(key); });
        if (hit == longestFirst.end()) {
            // Reports one character at which no key begins; substitute copies it and keysIn skips
            // it. With the keys AB and ABC, the text xABCAB gives an empty key at 0, ABC at 1 and
            // AB at 4.
            found(QString(), at);
            ++at;
        } else {
            found(*hit, at);
            at += hit->size();
        }
    }
}

QString keyCaption(const ReportKey& key)
{
    return key.fkeyName.trimmed().isEmpty() ? key.fkey : key.fkeyName.trimmed();
}

std::optional<QString> numberLiteral(const QString& value)
{
    static const QRegularExpression plainNumber(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    QString t = value.trimmed();
    // Commas are dropped wherever they stand, so 1,234.50 passes as a number and ends up as
    // 1234.5.
    t.remove(QLatin1Char(','));
    if (t.isEmpty())
        return QStringLiteral("0");
    if (!plainNumber.match(t).hasMatch())
        return std::nullopt;
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    // A number cell's "5.0000" reads as 5, which also serves where only an integer may stand.
    if (t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        // Zeros are cut only after a decimal point and without an exponent; otherwise 100 would
        // become 1 and 1.5e10 would become 1.5e1.
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
        // An input such as .00 or -.0 has lost all its digits by now and stands for 0.
        if (t.isEmpty() || t == QLatin1String("-"))
            t = QStringLiteral("0");
    }
    // In brackets a minus sign can never join the text before it into a "--" comment.
    return t.startsWith(QLatin1Char('-')) ? QLatin1Char('(') + t + QLatin1Char(')') : t;
}

std::optional<QString> dateLiteral(const QString& value)
{
    const QString t = value.trimmed();
    // Empty input gives an empty literal, which differs from the nullopt of an invalid date.
    if (t.isEmpty())
        return QString();
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    // Both 2024-02-30, which is no calendar day, and 2024-2-3, which is too short, are refused.
    if (!d.isValid() || t.size() != 10)
        return std::nullopt;
    return d.toString(Qt::ISODate);
}

} // namespace

QList<ReportKey> keysIn(const QList<ReportKey>& catalogue, const QString& sql)
{
    QStringList texts;
    for (const ReportKey& k : catalogue)
        texts << k.fkey;
    QSet<QString> found;
    scan(sql, byLength(texts), [&found](const QString& key, qsizetype) {
        if (!key.isEmpty())
            found.insert(key);
    });
    QList<ReportKey> out;
    QSet<QString> listed;
    // Walking the catalogue rather than the found set gives catalogue order; of entries sharing a
    // key text, the first is kept.
    for (const ReportKey& k : catalogue)
        if (found.contains(k.fkey) && !listed.contains(k.fkey)) {
            listed.insert(k.fkey);
            out << k;
        }
    return out;
}

std::optional<QString> literalFor(const ReportKey& key, const QString& value, QString* error)
{
    // A key without a type is treated as text. The error pointer is written without a check, so it
    // must not be null, and it is left alone on success.
    switch (key.fFieldType.value_or(ReportKey::Text)) {
    case ReportKey::Number:
        if (const auto literal = numberLiteral(value))
            return literal;
        *error = QStringLiteral("“%1”的值必须是数字，请重新输入!").arg(keyCaption(key));
        return std::nullopt;
    case ReportKey::Date:
        if (const auto literal = dateLiteral(value))
            return literal;
        *error = QStringLiteral("“%1”的值不是有效的日期，请按“年-月-日”重新输入!").arg(keyCaption(key));
        return std::nullopt;
    default:
        // Turns it's into it''s. No quotes are added around the value, so the SQL text has to
        // supply them.
        return QString(value).replace(QLatin1Char('\''), QStringLiteral("''"));
    }
}

QString substitute(const QString& sql, const QList<KeyValue>& values)
{
    QHash<QString, QString> literals;
    QStringList keys;
    for (const KeyValue& v : values) {
        // If a key is given twice, the later literal replaces the earlier one.
        literals.insert(v.key, v.literal);
        keys << v.key;
    }
    QString out;
    out.reserve(sql.size());
    scan(sql, byLength(keys), [&](const QString& key, qsizetype at) {
        if (key.isEmpty())
            out += sql.at(at);
        else
            out += literals.value(key);
    });
    return out;
}

QString withEmptyValues(const QList<ReportKey>& catalogue, const QString& sql)
{
    QList<KeyValue> values;
    QString unused;
    // Empty input is valid for every type: number keys become 0, date and text keys vanish from
    // the text.
    for (const ReportKey& key : keysIn(catalogue, sql))
        values.append({key.fkey, literalFor(key, QString(), &unused).value_or(QString())});
    return substitute(sql, values);
}

} // namespace keysubstitution
