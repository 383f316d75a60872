/*
 * Edits the grid columns of a layout in one sheet that the user steps through. fill() loads a
 * column and remembers its index, and saveSelfItem() writes to that index, straight into the
 * layout held by reference. Which of the number and formula rows are visible depends on link kind
 * and data type: showByDataType() decides it on loading, applyDataTypeChoice() and
 * applyLinkKindChoice() after a choice by the user. Only those last two also reset values.
 */
#include "modules/setup/frmMainBillSelfB.h"

#include "modules/setup/ClassLists.h"
#include "modules/setup/DesignerLayout.h"
#include "modules/setup/MenuCommand.h"
#include "modules/setup/PropertySheet.h"


namespace {

// Empty or all-space text becomes "0"; other text comes back untrimmed.
QString orZero(const QString& value)
{
    return value.trimmed().isEmpty() ? QStringLiteral("0") : value;
}

// Compares exactly, so a stored code has to be trimmed before it gets here, as fill() does.
bool isLinked(const QString& linkKind)
{
    return linkKind == QLatin1String("1") || linkKind == QLatin1String("2");
}

} // namespace

frmMainBillSelfB::frmMainBillSelfB(DesignerLayout& layout, int column, const ClassLists& lists, QWidget* parent)
    : PropertySheetWindow(QStringLiteral("单据自定义(分录)"), Role, parent), m_layout(layout)
{
    setObjectName(QStringLiteral("frmMainBillSelfB"));
    PropertySheet& s = *m_sheet;
    addNameRows(Caption, FieldName);
    addLinkRows(LinkKind, AccountingClass, BasicClass, lists);
    s.addList(DataType, QStringLiteral("数据类型"));
    s.addNumber(Decimals, QStringLiteral("小数点位数"), 0, 6);
    s.addCheck(MultiLine, QStringLiteral("是否多行"), QStringLiteral("是"));
    s.addText(Formula, QStringLiteral("公式"));
    s.addCheck(IsSum, QStringLiteral("是否参加合计"), QStringLiteral("是"));
    s.addCheck(IsRed, QStringLiteral("红字时是否改变符号"), QStringLiteral("改变"));
    s.addCheck(CanNull, QStringLiteral("能否为空"), QStringLiteral("能"));
    s.addNumber(Position, QStringLiteral("所在的列"), 0, 100);
    s.addCheck(IsLock, QStringLiteral("是否锁住"), QStringLiteral("是"));
    s.addCheck(IsInsert, QStringLiteral("是否插入到表中"), QStringLiteral("是"));
    s.addCheck(IsVisible, QStringLiteral("是否可见"), QStringLiteral("是"));
    s.addText(SystemType, QStringLiteral("系统类别"));
    s.addText(Role, QStringLiteral("系统类别ID"));
    // Must come before fill() below, which picks the data type from this list by its code.
    s.setList(DataType, sheetlists::dataTypeNames(), sheetlists::dataTypeCodes());

    QMenu* edit = menu(QStringLiteral("编辑(&E)"));
    addCommand(edit, QStringLiteral("后一个"), this, [this] { MenuEditNext_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_N));
    addCommand(edit, QStringLiteral("前一个"), this, [this] { MenuEditBack_Click(); });
    addCommand(edit, QStringLiteral("最后一个"), this, [this] { MenuLast_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_E));
    addCommand(edit, QStringLiteral("最前一个"), this, [this] { MenuFirst_Click(); });
    connect(&s, &PropertySheet::chosen, this, &frmMainBillSelfB::fps1_ComboCloseUp);
    fill(column);
}

void frmMainBillSelfB::fill(int column)
{
    // An index out of range leaves the shown column as it is. The first and last commands rely on
    // this when the layout has no columns.
    if (column < 0 || column >= m_layout.columns.size())
        return;
    m_current = column;
    const DesignerColumn& c = m_layout.columns.at(column);
    PropertySheet& s = *m_sheet;
    s.setValue(Caption, c.caption);
    s.setValue(FieldName, c.fieldName);
    fillLink(LinkKind, AccountingClass, BasicClass, c.linkKind, c.classId);
    s.chooseCode(DataType, c.dataType);
    // The order must match the rows Decimals to IsLock, because row - Decimals is the index:
    // Formula lies two rows after Decimals and takes values[2]. saveSelfItem() lists its targets
    // in the same order.
    const QString values[] = {c.decimals, c.multiLine, c.formula, c.isSum, c.isRed, c.canNull, c.loadedCol, c.isLock};
    for (int row = Decimals; row <= IsLock; ++row)
        s.setValue(row, values[row - Decimals]);
    s.setValue(SystemType, c.systemType);
    s.setValue(Role, c.role);
    s.setValue(IsInsert, c.isInsert);
    s.setValue(IsVisible, c.isVisible);
    // Built-in roles are what the bill editors act on; only their own columns may carry them.
    const int role = c.role.trimmed().toInt();
    // toInt() gives 0 for text that is not a number, so such a role stays editable. Role 20 is
    // still locked, 21 is not.
    s.setLocked(SystemType, role > 0 && role <= 20);
    s.setLocked(Role, role > 0 && role <= 20);
    // A link choice made on an earlier column may have hidden this row, and showByDataType()
    // starts only at Decimals.
    s.setShown(DataType, true);
    showByDataType(c.linkKind.trimmed(), c.dataType.trimmed());
}

// Changes visibility only, never values. A link outranks the data type, and a type not named here
// leaves all five rows shown. Type "7", for example, keeps Decimals and IsRed.
void frmMainBillSelfB::showByDataType(const QString& linkKind, const QString& dataType)
{
    QList<int> hidden;
    if (isLinked(linkKind))
        hidden = {Decimals, MultiLine, Formula, IsSum, IsRed};
    else if (dataType == QLatin1String("1") || dataType == QLatin1String("2"))
        hidden = {MultiLine};
    else if (dataType == QLatin1String("3"))
        hidden = {Decimals, IsSum, IsRed};
    else if (dataType == QLatin1String("6"))
        hidden = {Decimals, MultiLine, Formula, IsSum, IsRed};
    else if (dataType == QLatin1String("7"))
        hidden = {MultiLine, Formula, IsSum};
    // Sets each row of the range either way, so nothing carries over from the column shown before.
    for (int row = Decimals; row <= IsRed; ++row)
        m_sheet->setShown(row, !hidden.contains(row));
}

void frmMainBillSelfB::setZero(std::initializer_list<int> rows)
{
    for (int row : rows)
        m_sheet->setValue(row, QStringLiteral("0"));
}

// The formula row is left as it is: a change of type alone does not hide or clear it.
void frmMainBillSelfB::applyDataTypeChoice(const QString& dataType)
{
    PropertySheet& s = *m_sheet;
    // Rows named in neither list keep the visibility they had.
    auto show = [&s](std::initializer_list<int> shown, std::initializer_list<int> hidden) {
        for (int row : shown)
            s.setShown(row, true);
        for (int row : hidden)
            s.setShown(row, false);
    };
    if (dataType == QLatin1String("1") || dataType == QLatin1String("2")) {
        show({Decimals, IsSum, IsRed}, {MultiLine});
        // saveSelfItem() reads hidden rows too, so a row is zeroed when it is hidden; otherwise a
        // setting of the former type would be saved unseen.
        setZero({MultiLine});
    } else if (dataType == QLatin1String("3")) {
        show({MultiLine}, {Decimals, IsSum, IsRed});
        setZero({Decimals, IsSum, IsRed});
    } else if (dataType == QLatin1String("6")) {
        show({}, {Decimals, MultiLine, IsSum, IsRed});
        setZero({Decimals, MultiLine, IsSum, IsRed});
    } else if (dataType == QLatin1String("7")) {
        show({Decimals, IsRed}, {MultiLine, IsSum});
        setZero({MultiLine, IsSum});
    }
}

// A linked column holds an item id: it becomes a plain text column without number settings.
void frmMainBillSelfB::applyLinkKindChoice(const QString& linkKind)
{
    PropertySheet& s = *m_sheet;
    linkKindChosen(linkKind, AccountingClass, BasicClass);
    const bool linked = isLinked(linkKind);
    if (linked) {
        // These values are saved although their rows are hidden below: type "3", four zeros and an
        // empty formula.
        s.chooseCode(DataType, QStringLiteral("3"));
        setZero({Decimals, MultiLine, IsSum, IsRed});
        s.setValue(Formula, QString());
    }
    // Covers the data type row as well. Taking the link away shows all six rows; the next type
    // choice or fill() narrows them to the type.
    for (int row = DataType; row <= IsRed; ++row)
        s.setShown(row, !linked);
}

void frmMainBillSelfB::fps1_ComboCloseUp(int row, int index)
{
    if (index < 0)
        return;
    if (row == DataType)
        applyDataTypeChoice(m_sheet->code(DataType));
    else if (row == LinkKind)
        applyLinkKindChoice(m_sheet->code(LinkKind));
}

void frmMainBillSelfB::saveSelfItem()
{
    // A reference into the layout itself, so m_current must name an existing column. The field
    // name is not copied back.
    DesignerColumn& c = m_layout.columns[m_current];
    const PropertySheet& s = *m_sheet;
    c.caption = s.value(Caption);
    c.linkKind = s.code(LinkKind);
    c.classId = classCode(c.linkKind, AccountingClass, BasicClass);
    // A type the list does not offer (money amount) stays as loaded unless another is chosen.
    if (const QString type = s.code(DataType); !type.isEmpty())
        c.dataType = type;
    QString* targets[] = {&c.decimals, &c.multiLine, &c.formula, &c.isSum, &c.isRed, &c.canNull, &c.loadedCol, &c.isLock};
    for (int row = Decimals; row <= IsLock; ++row)
        *targets[row - Decimals] = s.value(row);
    c.isInsert = s.value(IsInsert);
    c.isVisible = s.value(IsVisible);
    c.systemType = orZero(s.value(SystemType));
    c.role = orZero(s.value(Role));
    // Sent last, so that a receiver reading the column finds all its new values.
    Q_EMIT written(m_current);
}

void frmMainBillSelfB::saveCommand()
{
    saveSelfItem();
}

void frmMainBillSelfB::MenuEditNext_Click()
{
    // Stops at the last column without wrapping round: with three columns, a step from index 2
    // does nothing.
    if (m_current + 1 < m_layout.columns.size())
        fill(m_current + 1);
}

void frmMainBillSelfB::MenuEditBack_Click()
{
    if (m_current > 0)
        fill(m_current - 1);
}

void frmMainBillSelfB::MenuLast_Click()
{
    fill(int(m_layout.columns.size()) - 1);
}

// Leads to the same handlers as the menu, so both share their range checks. An unknown key does
// nothing.
void frmMainBillSelfB::navigate(const QString& key)
{
    if (key == QLatin1String("Next"))
        MenuEditNext_Click();
    else if (key == QLatin1String("Back"))
        MenuEditBack_Click();
    else if (key == QLatin1String("First"))
        MenuFirst_Click();
    else if (key == QLatin1String("End"))
        MenuLast_Click();
}
