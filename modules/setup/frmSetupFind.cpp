/*
 * Edits the query fields of one list, one grid row per field. loadRows() reads the basic-data
 * classes first, giving the class column its entries and m_classIds the matching ids, and then
 * adds the fields. store() needs those ids to turn a chosen position back into a class, so it
 * depends on an earlier load.
 */
#include "modules/setup/frmSetupFind.h"

#include "modules/setup/FindFields.h"
#include "platform/db/Connection.h"
#include "platform/ui/grid/SpreadGrid.h"

namespace {

const QStringList& typeNames()
{
    static const QStringList names{QStringLiteral("字符"), QStringLiteral("数字"), QStringLiteral("日期")};
    return names;
}

// The stored value kinds in the order of typeNames().
constexpr int kTypeCodes[] = {2, 1, 3};

// The order matters: loadRows() and store() take position 1 as "by name".
const QStringList& codeOrName()
{
    static const QStringList names{QStringLiteral("代码"), QStringLiteral("名称")};
    return names;
}

} // namespace

frmSetupFind::frmSetupFind(int typeId, QWidget* parent)
    : FieldSetupWindow(typeId, QStringLiteral("frmSetupFind"), CodeOrName, parent)
{
    setWindowTitle(QStringLiteral("查找条件设置"));
    const QStringList headers{QStringLiteral("字段名称"), QStringLiteral("标题名称"), QStringLiteral("数据类型"),
                              QStringLiteral("核算项目"), QStringLiteral("核算项目代码/名称")};
    for (int c = Field; c <= CodeOrName; ++c) {
        fps1->setText(0, c, headers.at(c - 1));
        fps1->setColumnWidth(c, 14);
    }
    fps1->setColumnFormat(NumType, ui::CellFormat::list(typeNames()));
    fps1->setColumnFormat(CodeOrName, ui::CellFormat::list(codeOrName()));
    load();
}

void frmSetupFind::loadRows(db::Connection& connection)
{
    QStringList classNames{QStringLiteral("无")};
    // Assigned anew, so a repeated load does not pile up ids. Id 0 belongs to the first entry, and
    // each class then adds one id and one name, which keeps both lists in step.
    m_classIds = {0};
    const db::Recordset rs =
        connection.query(QStringLiteral("SELECT fitemclassid, fItemName FROM tblItemClass ORDER BY fitemclassid"));
    for (const QVariantList& row : rs.rows()) {
        m_classIds << row.at(0).toInt();
        classNames << row.at(1).toString();
    }
    fps1->setColumnFormat(ItemClass, ui::CellFormat::list(classNames));

    for (const FindField& f : findfields::read(connection, typeId())) {
        const int row = appendRow(f.field, f.title);
        // Stored kind 1 is found at position 1 and kind 2 at position 0, matching typeNames().
        const int type = int(std::find(std::begin(kTypeCodes), std::end(kTypeCodes), f.numType) - std::begin(kTypeCodes));
        fps1->setComboIndex(row, NumType, type);
        fps1->setComboIndex(row, ItemClass, int(m_classIds.indexOf(f.classId)));
        // Code or name has a meaning only with a class, so the cell is otherwise left unset.
        if (f.classId != 0)
            fps1->setComboIndex(row, CodeOrName, f.byName ? 1 : 0);
    }
}

void frmSetupFind::fillNewRow(int row)
{
    fps1->setComboIndex(row, NumType, 0);
    fps1->setComboIndex(row, ItemClass, 0);
}

void frmSetupFind::store(db::Connection& connection)
{
    QList<FindField> fields;
    for (int row = 1; row <= rowCount(); ++row) {
        const int type = fps1->comboIndex(row, NumType);
        const int cls = fps1->comboIndex(row, ItemClass);
        // With nothing chosen, kind 2 and class 0 are saved, the same as the defaults of
        // fillNewRow().
        fields.append({fps1->text(row, Field), fps1->text(row, Title), type >= 0 ? kTypeCodes[type] : 2,
                       cls >= 0 ? m_classIds.at(cls) : 0, fps1->comboIndex(row, CodeOrName) == 1});
    }
    findfields::save(connection, typeId(), fields);
}
