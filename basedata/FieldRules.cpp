/*
 * Turns the text entered for a field into the column values to store, or throws a Refusal that
 * names the field. values is the way in: it sends empty text to empty, numbers to number, and
 * checks dates and barcodes itself. One field can yield no column, one column, or two, so callers
 * must take the whole list. The facts about the table's columns are read from the database once
 * and shared by later calls.
 */
#include "basedata/FieldRules.h"

#include "basedata/GoodsBarcode.h"
#include "basedata/Refusal.h"
#include "platform/ui/input/NumberText.h"

#include <QDate>
#include <cmath>

namespace basedata {

namespace {

// Columns of the program's own classes where only part of the numbers make sense.
struct Range {
    int classId;
    const char* column;
    bool positive;   // above 0, else 0 or above
};

// A column that is not listed has no range check, nor has a column of the same name in another
// class.
constexpr Range Ranges[] = {
    {ItemClass::Goods, "fMinQty", false},  {ItemClass::Goods, "fMaxQty", false},
    {ItemClass::Goods, "fInPrice", false}, {ItemClass::Goods, "fOutPrice", false},
    {ItemClass::Goods, "fQty", false},     {ItemClass::Goods, "fAmount", false},
    {ItemClass::Units, "fxs", true},
};

const Range* rangeOf(int classId, const QString& column)
{
    for (const Range& range : Ranges)
        if (range.classId == classId && column.compare(QLatin1String(range.column), Qt::CaseInsensitive) == 0)
            return &range;
    return nullptr;
}

Refusal wrong(const QString& caption, const QString& column, const QString& why)
{
    return Refusal(caption + QStringLiteral("输入不正确：") + why, column);
}

// Refuses `value` where it lies outside the column's range.
void checkRange(const QString& caption, const QString& column, const Range& range, double value)
{
    // This test comes first so that a unit's factor of 0 or -1 gets the "above 0" message. For a
    // price, 0 passes and -1 is refused by the next test.
    if (range.positive && value <= 0)
        throw wrong(caption, column, QStringLiteral("必须大于 0。"));
    if (value < 0)
        throw wrong(caption, column, QStringLiteral("不能是负数，请输入 0 或更大的数。"));
    // The upper limit holds for every listed column, the unit's factor included.
    if (value > FieldRules::LargestGoodsValue)
        throw wrong(caption, column, QStringLiteral("不能大于 %1。").arg(FieldRules::LargestGoodsValue, 0, 'f', 2));
}

} // namespace

FieldRules::FieldRules(db::Connection& connection, ItemClass itemClass) : m_db(connection), m_class(std::move(itemClass))
{
}

FieldRules::Column FieldRules::column(const QString& name)
{
    if (m_columns.isEmpty()) {
        const db::Recordset rs = m_db.query(
            QStringLiteral("SELECT name, \"notnull\", dflt_value IS NOT NULL FROM pragma_table_info(?)"), {m_class.table});
        for (const QVariantList& row : rs.rows())
            m_columns.insert(row.at(0).toString().toLower(), Column{row.at(1).toInt() != 0, row.at(2).toInt() != 0});
    }
    // An unknown name gives a default Column, which counts as taking NULL and having no default.
    return m_columns.value(name.toLower());
}

double FieldRules::number(const QString& caption, const QString& column, const QString& text) const
{
    const ui::numbertext::Reading reading = ui::numbertext::read(text);
    const Range* range = rangeOf(m_class.id, column);
    if (!reading.value) {
        // A decimal past the column's range breaks that rule first, however many digits it has.
        const QString plain = ui::numbertext::plain(text).trimmed();
        bool figure = false;
        const double loose = plain.toDouble(&figure);
        // checkRange returns quietly when the figure lies within the range, and the reader's own
        // problem is then reported below. Exponents are left out because they are refused as a
        // form of writing, whatever their size.
        if (range && figure && std::isfinite(loose) && !plain.contains(QLatin1Char('e'), Qt::CaseInsensitive))
            checkRange(caption, column, *range, loose);
        throw wrong(caption, column, reading.problem);
    }
    const double value = *reading.value;
    if (range)
        checkRange(caption, column, *range, value);
    return value;
}

std::optional<QVariant> FieldRules::empty(const ClassField& field)
{
    switch (field.kind()) {
    case ClassField::Kind::Text:
        return QString(QLatin1String(""));
    case ClassField::Kind::Date:
        return QString::fromLatin1(EmptyDate);
    case ClassField::Kind::Item:
    case ClassField::Kind::Lookup:
        return qint64(0);
    case ClassField::Kind::Number:
        break;
    }
    // No number is no value: 0 would be a limit, a price, a factor.
    const Column facts = column(field.fieldName);
    // An invalid QVariant is stored as NULL.
    if (!facts.notNull)
        return QVariant();
    // nullopt makes values leave the column out of its list, so that an INSERT fills in the
    // table's default.
    if (facts.hasDefault)
        return std::nullopt;
    throw Refusal(QStringLiteral("%1不能为空！").arg(field.caption), field.fieldName);
}

QVariant FieldRules::unitId(const ClassField& field, const QString& text)
{
    // No unit text means no unit id, so NULL goes into funitid.
    if (text.isEmpty())
        return QVariant();
    // The bills convert quantities by the unit's id, so the name alone would not do.
    const QVariant id = m_db.scalar(
        QStringLiteral("SELECT fitemid FROM tblMeasureUnit WHERE fname = ? ORDER BY fitemid LIMIT 1"), {text});
    if (!id.isValid())
        throw wrong(field.caption, field.fieldName,
                    QStringLiteral("没有“%1”这个计量单位，请输入已有的计量单位，或先在 基础资料 → 其它资料 的“计量单位”里增加它。").arg(text));
    return id;
}

QList<FieldRules::ColumnValue> FieldRules::values(const ClassField& field, const QString& text)
{
    const QString typed = text.trimmed();
    QList<ColumnValue> out;
    // A link's "0" means no entry, so it is handled like an empty box.
    if (typed.isEmpty() || (field.isLinked() && typed == QLatin1String("0"))) {
        if (const std::optional<QVariant> value = empty(field))
            out << ColumnValue{field.fieldName, *value};
    } else if (field.isLinked()) {
        out << ColumnValue{field.fieldName, typed.toLongLong()};
    } else if (field.kind() == ClassField::Kind::Number) {
        out << ColumnValue{field.fieldName, number(field.caption, field.fieldName, typed)};
    } else if (field.kind() == ClassField::Kind::Date) {
        // The plain form is both checked and stored. ISO format wants two-digit months and days,
        // so "2024-3-15" is refused.
        const QString date = ui::numbertext::plain(typed);
        if (!QDate::fromString(date, Qt::ISODate).isValid())
            throw wrong(field.caption, field.fieldName,
                        QStringLiteral("“%1”不是有效的日期，请按 年-月-日 输入，如 2024-03-15。").arg(typed));
        out << ColumnValue{field.fieldName, date};
    } else {
        // Only a filled-in barcode is checked here; an empty one has already taken the first
        // branch. Whether another item holds it is for GoodsBarcode::checkFree to find out.
        if (m_class.id == ItemClass::Goods && GoodsBarcode::isBarcode(field.fieldName))
            GoodsBarcode::checkText(field.caption, typed);
        out << ColumnValue{field.fieldName, typed};
    }
    // This also runs for an empty text, so that clearing the unit's name clears its id and the two
    // columns stay in step.
    if (m_class.id == ItemClass::Goods && field.fieldName.compare(QLatin1String("funit"), Qt::CaseInsensitive) == 0)
        out << ColumnValue{QStringLiteral("funitid"), unitId(field, typed)};
    return out;
}

} // namespace basedata
