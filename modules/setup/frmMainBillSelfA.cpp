/*
 * Puts the settings of one head field into sheet rows and copies the edited rows back into the
 * same field object. The constructor builds and fills the rows, a choice in the link row is passed
 * on to the two class rows, and saving copies back and closes the window. The field is held by
 * reference, so it must stay in place for as long as the window lives.
 */
#include "modules/setup/frmMainBillSelfA.h"

#include "common/Session.h"
#include "modules/setup/DesignerLayout.h"
#include "modules/setup/PropertySheet.h"
#include "platform/ui/prompts/PromptService.h"

frmMainBillSelfA::frmMainBillSelfA(DesignerField& field, const ClassLists& lists, QWidget* parent)
    : PropertySheetWindow(QStringLiteral("单据自定义(主表)"), Visible, parent), m_field(field)
{
    setObjectName(QStringLiteral("frmMainBillSelfA"));
    PropertySheet& s = *m_sheet;
    addNameRows(Caption, FieldName);
    s.addCheck(CanNull, QStringLiteral("能否为空"), QStringLiteral("否"));
    addLinkRows(LinkKind, AccountingClass, BasicClass, lists);
    s.addNumber(TabIndex, QStringLiteral("TabIndex"), 0, 100);
    s.addCheck(SystemType, QStringLiteral("是否系统自带"), QStringLiteral("系统"));
    s.addCheck(Visible, QStringLiteral("是否可见"), QStringLiteral("可见"));

    s.setValue(Caption, field.caption);
    s.setValue(FieldName, field.fieldName);
    s.setValue(CanNull, field.canNull);
    s.setValue(Visible, field.isVisible);
    s.setValue(SystemType, field.systemType);
    s.setValue(TabIndex, field.tabIndex);
    fillLink(LinkKind, AccountingClass, BasicClass, field.linkKind, field.classId);
    s.setShown(SystemType, false);
    // Connected after the rows are filled, so nothing set above can reach the slot.
    connect(&s, &PropertySheet::chosen, this, &frmMainBillSelfA::fps1_ComboCloseUp);
}

void frmMainBillSelfA::fps1_ComboCloseUp(int row, int index)
{
    if (row != LinkKind || index < 0)
        return;
    linkKindChosen(m_sheet->code(LinkKind), AccountingClass, BasicClass);
}

void frmMainBillSelfA::saveSelfItem()
{
    const PropertySheet& s = *m_sheet;
    // The field name and the system type are not copied back, so the field keeps its own.
    m_field.caption = s.value(Caption);
    m_field.canNull = s.value(CanNull);
    const QString kind = s.code(LinkKind);
    m_field.linkKind = kind.isEmpty() ? QStringLiteral("0") : kind;
    // Uses the link kind stored just above, in which an empty code has already become "0".
    m_field.classId = classCode(m_field.linkKind, AccountingClass, BasicClass);
    m_field.isVisible = s.value(Visible);
    m_field.tabIndex = s.value(TabIndex);
}

void frmMainBillSelfA::saveCommand()
{
    saveSelfItem();
    ui::prompts().message(QStringLiteral("保存成功!"), session().msgTitle, ui::Icon::Information);
    accept();
}
