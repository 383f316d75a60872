/*
 * Builds the rows of a query condition in a spreadsheet grid and hands them out as plain texts.
 * setFields() fills six parallel lists, and closing the title list on an entry makes chooseField()
 * move the hidden columns to the same index, from which the row's operators and value format
 * follow. Leaving a cell first converts a scanned goods value, then holds the cursor back while a
 * row above the target is incomplete. The value pickers read the same hidden columns to decide
 * which picker to open and whether a code or a name is written.
 */
#include "billframe/journal/ConditionGrid.h"

#include "basedata/GoodsBarcode.h"
#include "basedata/ItemClass.h"
#include "basedata/clsBaseItem.h"
#include "basedata/clsOtherBase.h"
#include "common/Session.h"

#include <algorithm>

ConditionGrid::ConditionGrid(QWidget* parent)
    : ui::SpreadGrid(parent), m_baseItem(std::make_unique<clsBaseItem>()), m_otherBase(std::make_unique<clsOtherBase>())
{
    const QStringList headers = {QString(), QStringLiteral("逻辑"), QStringLiteral("名称"), QStringLiteral("字段名称"),
                                 QStringLiteral("字段类型"), QStringLiteral("比较关系"), QStringLiteral("比较关系的值"),
                                 QStringLiteral("数值"), QStringLiteral("FIntemClassId"), QStringLiteral("取代码或名称"),
                                 QStringLiteral("核算项目或基础资料")};
    setColumnCount(int(headers.size()));
    // Row 0 holds the headings, so the condition rows run from 1 to ConditionRows.
    setRowCount(ConditionRows + 1);
    setRowHeaderVisible(false);
    for (int col = Conjunction; col < headers.size(); ++col)
        setText(0, col, headers.at(col));
    for (int col : {Field, Kind, Symbol, ClassId, NumberOrName, ItemType})
        setColumnHidden(col, true);
    setColumnWidth(Title, 16);
    setColumnWidth(Operator, 10);
    setColumnWidth(Value, 22);
    // Until the owner passes the real fields, each field list holds just its empty entry.
    setFields({});
    setColumnFormat(Operator, ui::CellFormat::list({}));
    setColumnFormat(Conjunction, ui::CellFormat::list({QStringLiteral("与"), QStringLiteral("或")}));
    // Nothing precedes the first row, so its conjunction is a locked text cell; rowComplete()
    // exempts row 1 to match.
    setCellFormat(1, Conjunction, ui::CellFormat::text());
    setCellLocked(1, Conjunction, true);

    connect(this, &ui::SpreadGrid::listClosed, this, [this](int row, int col, int index) {
        if (index >= 0 && col == Title)
            chooseField(row, index);
    });
    connect(this, &ui::SpreadGrid::leavingCell, this, &ConditionGrid::leaveCell);
    connect(this, &ui::SpreadGrid::dropDownPressed, this, [this] { pickValue(); });
    connect(this, &ui::SpreadGrid::keyPressed, this, [this](int key, Qt::KeyboardModifiers, bool* handled) {
        if (key == Qt::Key_F7) {
            pickValue();
            *handled = true;
        }
    });
}

// Defined here, where the picker classes are complete, because the header only declares them and
// unique_ptr needs the full type to delete them.
ConditionGrid::~ConditionGrid() = default;

// The words are both what the operator sees and what conditionRows() returns, so a changed word
// must also change wherever the rows are interpreted. An unknown or empty kind offers no
// operators.
QStringList ConditionGrid::operatorsOf(const QString& kind)
{
    if (kind == QLatin1String("1"))
        return {QStringLiteral("大于"), QStringLiteral("大于等于"), QStringLiteral("等于"), QStringLiteral("小于"),
                QStringLiteral("小于等于"), QStringLiteral("不等于")};
    if (kind == QLatin1String("2"))
        return {QStringLiteral("等于"), QStringLiteral("包含"), QStringLiteral("不包含"), QStringLiteral("不等于"),
                QStringLiteral("为空"), QStringLiteral("不为空"), QStringLiteral("大于等于"), QStringLiteral("小于等于")};
    if (kind == QLatin1String("3"))
        return {QStringLiteral("等于"), QStringLiteral("不等于"), QStringLiteral("大于"), QStringLiteral("大于等于"),
                QStringLiteral("小于"), QStringLiteral("小于等于")};
    return {};
}

void ConditionGrid::setFields(const QList<QueryField>& fields)
{
    // Field i of the setup lands at index i + 1 in all six lists, so one index describes a whole
    // field; a list that skipped an entry would pair titles with the wrong columns.
    m_fields = fields;
    // Entry 0 of every field list is the empty choice 无.
    QStringList lists[ItemType + 1];
    lists[Title] << QStringLiteral("无");
    for (int col : {Field, Kind, ClassId, NumberOrName, ItemType})
        lists[col] << QString();
    for (const QueryField& f : m_fields) {
        lists[Title] << f.title;
        lists[Field] << f.column;
        lists[Kind] << f.kind;
        lists[ClassId] << f.classId;
        lists[NumberOrName] << f.numberOrName;
        lists[ItemType] << f.itemType;
    }
    for (int col : {Title, Field, Kind, ClassId, NumberOrName, ItemType})
        setColumnFormat(col, ui::CellFormat::list(lists[col]));
}

void ConditionGrid::setPickerContext(const QString& seekField, const QString& userRight)
{
    m_seekField = seekField;
    m_userRight = userRight;
}

void ConditionGrid::chooseField(int row, int index)
{
    // The old operator may not exist for the new field's kind, so the row has to be given one
    // again before it counts as complete.
    setText(row, Operator, QString());
    for (int col : {Field, Kind, ClassId, NumberOrName, ItemType})
        setComboIndex(row, col, index);
    // Read after the loop above, which has just moved the hidden Kind cell to the chosen field.
    const QString kind = text(row, Kind);
    setCellFormat(row, Operator, ui::CellFormat::list(operatorsOf(kind)));
    if (kind == QLatin1String("1")) {
        const Session& s = session();
        // The larger of the two session settings applies, but at least 2: settings 0 and 4 give 4,
        // settings 0 and 1 give 2.
        setCellFormat(row, Value, ui::CellFormat::number(std::max({s.intZeroNumber, s.intPriceNumber, 2})));
        setText(row, Value, QStringLiteral("0"));
    } else if (kind == QLatin1String("2")) {
        const QString classId = text(row, ClassId).trimmed();
        // A class id that is empty or "0" means the field has no picker, so its value is plain
        // typed text.
        const bool picks = !classId.isEmpty() && classId != QLatin1String("0");
        setCellFormat(row, Value, picks ? ui::CellFormat::editableList({}, true) : ui::CellFormat::text());
        setText(row, Value, QString());
    } else if (kind == QLatin1String("3")) {
        setCellFormat(row, Value, ui::CellFormat::date());
        setText(row, Value, QDate::currentDate().toString(Qt::ISODate));
    }
}

bool ConditionGrid::rowComplete(int row) const
{
    // Blanks count as empty. The value is not tested, because operators such as 为空 need none.
    auto filled = [this, row](int col) { return !text(row, col).trimmed().isEmpty(); };
    return filled(Title) && filled(Operator) && (row == 1 || filled(Conjunction));
}

// Moving down needs every row above the new one complete, so the grid reads as one condition.
void ConditionGrid::leaveCell(int row, int col, int newRow, int, bool* cancel)
{
    // Comes before the direction test, so a scanned value is converted on moves up or sideways and
    // on refused moves as well.
    if (col == Value)
        takeScannedGoods(row);
    if (newRow <= row)
        return;
    // Rows jumped over are tested too: going from row 2 to row 5 checks rows 1 to 4, and the first
    // incomplete one refuses the move.
    for (int r = 1; r < newRow; ++r) {
        if (!rowComplete(r)) {
            *cancel = true;
            return;
        }
    }
}

// A goods value read off a barcode: the goods item's code or name, as the field compares.
void ConditionGrid::takeScannedGoods(int row)
{
    // Applies only to goods fields served by the base item picker, which item type "0" marks;
    // other values stay as typed.
    if (text(row, ClassId).trimmed().toInt() != basedata::ItemClass::Goods || text(row, ItemType).trimmed() != QLatin1String("0"))
        return;
    const QString numberOrName = text(row, NumberOrName).trimmed();
    const bool byName = !numberOrName.isEmpty() && numberOrName != QLatin1String("0");
    const QString typed = text(row, Value);
    const QString code = basedata::GoodsBarcode::codeForTyped(typed, byName);
    // Writes the cell only when the lookup changed the text.
    if (code != typed)
        setText(row, Value, code);
}

// Shared by F7 and the drop button, so it checks for itself that the active cell is a value cell
// below the headings.
void ConditionGrid::pickValue()
{
    const int row = activeRow();
    if (activeCol() != Value || row < 1)
        return;
    // toInt() yields 0 for empty or non-numeric text, so the test below covers fields without a
    // class as well.
    const int classId = text(row, ClassId).trimmed().toInt();
    if (classId == 0)
        return;
    const QString numberOrName = text(row, NumberOrName).trimmed();
    const bool byNumber = numberOrName.isEmpty() || numberOrName == QLatin1String("0");
    // Points at whichever member picker ran; the grid keeps ownership.
    PickedItem* picked = nullptr;
    if (text(row, ItemType).trimmed() == QLatin1String("0")) {
        m_baseItem->ItemClassId = classId;
        m_baseItem->ShowItems(classId, m_seekField, QString(), session().connection, clsBaseItem::PickMode,
                              QLatin1String(clsBaseItem::CallerCode), 0, QString());
        picked = m_baseItem.get();
    } else {
        m_otherBase->UserRight = m_userRight;
        m_otherBase->PickItem(1, classId, session().connection, QLatin1String(clsOtherBase::PickCallerCode));
        picked = m_otherBase.get();
    }
    // With no item id the cell keeps its text. Otherwise an empty or "0" setting writes the item's
    // number and any other setting its name.
    if (!picked->ItemId.isEmpty())
        setText(row, Value, byNumber ? picked->ItemNumber : picked->ItemName);
}

void ConditionGrid::clearConditions()
{
    clear(1, Conjunction, ConditionRows, ItemType);
    setActiveCell(1, Title, ui::Notify::No);
}

// Returns all ten rows, unfinished and empty ones included, so the receiver must skip those that
// name no field or operator.
QList<QueryConditions::Row> ConditionGrid::conditionRows() const
{
    QList<QueryConditions::Row> rows;
    for (int row = 1; row <= ConditionRows; ++row)
        rows.append({text(row, Conjunction), text(row, Title), text(row, Field), text(row, Kind), text(row, Operator),
                     text(row, Value)});
    return rows;
}
