/*
 * Edits one report key on a property sheet whose choice rows keep two parallel lists: the name
 * shown in ValueCol and the code to store in the hidden CodeCol. Construction lays out the sheet,
 * fills the class lists and defaults, and in edit mode loads the stored key over them. A choice in
 * a shown list is copied by index to its code, and a new source also switches the class and type
 * rows. Saving runs from checked through keyFromSheet to the store; intKeyEditMode decides between
 * insert and update, and lngCurrentKeyId then names the saved key.
 */
#include "modules/selfreport/frmReportKeyPro.h"

#include "modules/selfreport/ModuleWindow.h"
#include "modules/selfreport/ReportKeyStore.h"
#include "modules/selfreport/SelfReportModule.h"
#include "platform/db/DbError.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/grid/SpreadGrid.h"

#include <QMenuBar>
#include <QVBoxLayout>

using selfreport::state;
using selfreport::tell;

namespace {

const QString kCode = QStringLiteral("代码");
const QString kName = QStringLiteral("名称");

QString addCaption()
{
    return QStringLiteral("报表关键字新增");
}

} // namespace

frmReportKeyPro::frmReportKeyPro(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      fps1(new ui::SpreadGrid(this))
{
    setObjectName(QStringLiteral("frmReportKeyPro"));
    setWindowTitle(addCaption());

    QMenuBar* menuBar = selfreport::fileMenu(this);
    m_toolbar = selfreport::toolBar(this,
                                    {{QStringLiteral("New"), QStringLiteral("新增")},
                                     {QStringLiteral("Copy"), QStringLiteral("复制")},
                                     {QStringLiteral("Save"), QStringLiteral("保存")}},
                                    [this](const QString& key) {
                                        if (key == QLatin1String("New"))
                                            newInfo();
                                        else if (key == QLatin1String("Copy"))
                                            copyInfo();
                                        else if (key == QLatin1String("Save"))
                                            save();
                                    });

    buildSheet();
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(m_toolbar);
    layout->addWidget(fps1, 1);
    setFixedSize(520, 300);

    // The class lists have to be filled before a stored key is loaded, since showStored finds the
    // name to show by the position of the code in them.
    getItemInfo();
    if (state().intKeyEditMode == 1) {
        setWindowTitle(QStringLiteral("报表关键字修改"));
        getReportKey();
    }
    fps1->setActiveCell(KeyRow, ValueCol, ui::Notify::No);
}

void frmReportKeyPro::buildSheet()
{
    fps1->setObjectName(QStringLiteral("fps1"));
    fps1->setColumnCount(TakeCol + 1);
    fps1->setRowCount(TypeRow + 1);
    fps1->setRowHeaderVisible(false);
    fps1->setText(0, LabelCol, QStringLiteral("项目名称"));
    fps1->setText(0, ValueCol, QStringLiteral("值"));
    fps1->setText(0, TakeCol, QStringLiteral("代码或名称"));
    const QStringList labels = {QStringLiteral("关键字"),   QStringLiteral("关键字名称"), QStringLiteral("数据来源"),
                                QStringLiteral("核算项目"), QStringLiteral("基础资料"),   QStringLiteral("数据类型")};
    for (int row = KeyRow; row <= TypeRow; ++row)
        fps1->setText(row, LabelCol, labels.at(row - 1));
    fps1->setColumnLocked(LabelCol, true);
    fps1->setColumnHidden(CodeCol, true);
    fps1->setColumnWidth(LabelCol, 12);
    fps1->setColumnWidth(ValueCol, 26);
    fps1->setColumnWidth(TakeCol, 12);

    fps1->setCellFormat(SourceRow, ValueCol,
                        ui::CellFormat::list({QStringLiteral("手工录入"), QStringLiteral("核算项目"), QStringLiteral("基础资料")}));
    // Entries at the same position belong together: index 2 is 基础资料 in the shown list and 2 in the
    // code list. Reordering one list alone would store the wrong source.
    fps1->setCellFormat(SourceRow, CodeCol, ui::CellFormat::list({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    fps1->setCellFormat(TypeRow, ValueCol,
                        ui::CellFormat::list({QStringLiteral("数字型"), QStringLiteral("字符串"), QStringLiteral("日期型")}));
    // Here position and code differ: 日期型 is at index 2 but its code is 6, so the type has to be
    // read from this cell and not from the index.
    fps1->setCellFormat(TypeRow, CodeCol, ui::CellFormat::list({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("6")}));
    for (int row : {ItemClassRow, BasicClassRow}) {
        fps1->setCellFormat(row, TakeCol, ui::CellFormat::list({kCode, kName}));
        fps1->setText(row, TakeCol, kCode);
    }
    for (int row : {KeyRow, CaptionRow, SourceRow, TypeRow})
        fps1->setCellLocked(row, TakeCol, true);

    connect(fps1, &ui::SpreadGrid::listClosed, this, &frmReportKeyPro::fps1_ComboCloseUp);
    // Stepping through a list by keyboard changes the choice without closing a list.
    connect(fps1, &ui::SpreadGrid::edited, this, [this](int row, int col) {
        if (col == ValueCol && row >= SourceRow)
            fps1_ComboCloseUp(row, col, fps1->comboIndex(row, col));
    });
}

bool frmReportKeyPro::getItemInfo()
{
    selfreport::DbScope scope;
    if (!scope)
        return false;
    fps1->setComboIndex(SourceRow, ValueCol, 0);
    fps1->setComboIndex(SourceRow, CodeCol, 0);
    try {
        // The item types passed to the store, 0 and 1, are not the source codes of the same
        // groups, which are 1 and 2.
        const std::pair<int, const char*> groups[] = {{ItemClassRow, "0"}, {BasicClassRow, "1"}};
        for (const auto& [row, itemType] : groups) {
            const reportkeys::ClassList classes = reportkeys::readClasses(*scope, QLatin1String(itemType));
            fps1->setCellFormat(row, ValueCol, ui::CellFormat::list(classes.names));
            fps1->setCellFormat(row, CodeCol, ui::CellFormat::list(classes.ids));
        }
    } catch (const db::DbError& e) {
        selfreport::failed(QStringLiteral("读取项目类别失败!"), e.message(), ui::Icon::Critical);
        return false;
    }
    fps1->setRowHidden(ItemClassRow, true);
    fps1->setRowHidden(BasicClassRow, true);
    // Index 1 is 字符串 with code 3, the type a new key starts with.
    fps1->setComboIndex(TypeRow, ValueCol, 1);
    fps1->setComboIndex(TypeRow, CodeCol, 1);
    return true;
}

// A stored code goes into the hidden code cell; the shown list follows it.
void frmReportKeyPro::showStored(int row, const QString& code)
{
    fps1->setText(row, CodeCol, code);
    // For a stored type code 6 the code cell stands at index 2, and the same index in the shown
    // list brings up 日期型.
    fps1->setComboIndex(row, ValueCol, fps1->comboIndex(row, CodeCol));
}

bool frmReportKeyPro::getReportKey()
{
    selfreport::DbScope scope;
    if (!scope)
        return false;
    std::optional<ReportKey> key;
    try {
        key = reportkeys::read(*scope, state().lngCurrentKeyId);
    } catch (const db::DbError& e) {
        selfreport::failed(QStringLiteral("读取报表关键字失败!"), e.message());
        return false;
    }
    // A key that is not found still counts as success and leaves the defaults of getItemInfo in
    // the sheet.
    if (!key)
        return true;
    auto code = [](std::optional<int> v) { return v ? QString::number(*v) : QString(); };
    fps1->setText(KeyRow, ValueCol, key->fkey);
    fps1->setText(CaptionRow, ValueCol, key->fkeyName);
    showStored(SourceRow, code(key->ftypeid));
    const int source = key->ftypeid.value_or(ReportKey::Typed);
    if (source == ReportKey::AccountingItem || source == ReportKey::BasicData) {
        const int row = source == ReportKey::AccountingItem ? ItemClassRow : BasicClassRow;
        showStored(row, code(key->fitemclassid));
        fps1->setText(row, TakeCol, key->fNumberName.value_or(0) == ReportKey::Code ? kCode : kName);
        fps1->setRowHidden(row, false);
    }
    showStored(TypeRow, code(key->fFieldType));
    return true;
}

void frmReportKeyPro::fps1_ComboCloseUp(int row, int col, int index)
{
    // TakeCol has no code list of its own: copying its index would overwrite the class chosen in
    // CodeCol. A negative index means no choice was made.
    if (index < 0 || col == TakeCol)
        return;
    fps1->setComboIndex(row, CodeCol, index);
    if (row == SourceRow)
        chooseSource(index);
}

void frmReportKeyPro::chooseSource(int index)
{
    // The index is compared directly with the ReportKey source values, so the order of the source
    // list must match them. Index 1 shows the 核算项目 row and hides the 基础资料 and 数据类型 rows.
    fps1->setRowHidden(ItemClassRow, index != ReportKey::AccountingItem);
    fps1->setRowHidden(BasicClassRow, index != ReportKey::BasicData);
    fps1->setRowHidden(TypeRow, index != ReportKey::Typed);
    const int row = index == ReportKey::Typed ? TypeRow : index == ReportKey::AccountingItem ? ItemClassRow : BasicClassRow;
    fps1->setComboIndex(row, ValueCol, 0);
    fps1->setComboIndex(row, CodeCol, 0);
}

bool frmReportKeyPro::checked()
{
    const std::pair<int, const char*> required[] = {{KeyRow, "请输入关键字!"}, {CaptionRow, "请输入关键字名称!"}};
    for (const auto& [row, message] : required) {
        if (fps1->text(row, ValueCol).trimmed().isEmpty()) {
            tell(QString::fromUtf8(message), ui::Icon::Warning);
            fps1->setActiveCell(row, ValueCol, ui::Notify::No);
            return false;
        }
    }
    // A class group without classes leaves nothing to pick from.
    const QString source = fps1->text(SourceRow, CodeCol);
    // 0 stands for a typed value; it can serve as the no-class mark because row 0 is the heading.
    const int classRow = source == QLatin1String("1") ? ItemClassRow : source == QLatin1String("2") ? BasicClassRow : 0;
    if (classRow && fps1->text(classRow, CodeCol).trimmed().isEmpty()) {
        tell(classRow == ItemClassRow ? QStringLiteral("请选择核算项目类别!") : QStringLiteral("请选择基础资料类别!"),
             ui::Icon::Warning);
        return false;
    }
    return true;
}

// Only the rows that fit the source are read, so leftovers in hidden rows have no effect. Source 2
// with class code 12 and 名称 gives ftypeid 2, fitemclassid 12, type Text and fNumberName Name; a
// typed date gives type 6 with class and fNumberName 0.
ReportKey frmReportKeyPro::keyFromSheet() const
{
    ReportKey key;
    key.noid = state().lngCurrentKeyId;
    key.fkey = fps1->text(KeyRow, ValueCol).trimmed();
    key.fkeyName = fps1->text(CaptionRow, ValueCol).trimmed();
    const int source = fps1->text(SourceRow, CodeCol).toInt();
    key.ftypeid = source;
    if (source == ReportKey::AccountingItem || source == ReportKey::BasicData) {
        const int row = source == ReportKey::AccountingItem ? ItemClassRow : BasicClassRow;
        key.fFieldType = ReportKey::Text;
        key.fitemclassid = fps1->text(row, CodeCol).toInt();
        key.fNumberName = fps1->text(row, TakeCol) == kCode ? ReportKey::Code : ReportKey::Name;
    } else {
        key.fFieldType = fps1->text(TypeRow, CodeCol).toInt();
        key.fitemclassid = 0;
        key.fNumberName = 0;
    }
    return key;
}

bool frmReportKeyPro::write(bool adding)
{
    // A cell still being edited has to be committed first, or the checks and the store would see
    // its old text.
    fps1->commitEdit();
    if (!checked())
        return false;
    selfreport::DbScope scope;
    if (!scope)
        return false;
    ReportKey key = keyFromSheet();
    try {
        const reportkeys::SaveResult result = adding ? reportkeys::insert(*scope, key) : reportkeys::update(*scope, key);
        // A duplicate leaves lngCurrentKeyId and the edit mode as they were, so the operator can
        // change the key text and save again.
        if (result == reportkeys::SaveResult::Duplicate) {
            tell(QStringLiteral("关键字已经存在!"), ui::Icon::Warning);
            return false;
        }
    } catch (const db::DbError& e) {
        selfreport::failed(QStringLiteral("保存报表关键字失败!"), e.message());
        return false;
    }
    // The id is read from key after the store call; following an add it must be the new key's id,
    // because the next save updates the key it names.
    state().lngCurrentKeyId = key.noid;
    return true;
}

bool frmReportKeyPro::save()
{
    if (state().intKeyEditMode == 0) {
        if (!write(true))
            return false;
        tell(QStringLiteral("保存成功!"), ui::Icon::Information);
        // Switched only after a successful write: a failed add stays an add, and a second save
        // changes the new key instead of adding another.
        state().intKeyEditMode = 1;
        return true;
    }
    if (!write(false))
        return false;
    tell(QStringLiteral("数据修改成功!"), ui::Icon::Information);
    return true;
}

void frmReportKeyPro::newInfo()
{
    // Source, class and type choices stay as they are, so similar keys can be entered in a row.
    // Until a save succeeds, lngCurrentKeyId keeps naming the earlier key.
    state().intKeyEditMode = 0;
    fps1->setText(KeyRow, ValueCol, QString());
    fps1->setText(CaptionRow, ValueCol, QString());
    setWindowTitle(addCaption());
}

void frmReportKeyPro::copyInfo()
{
    // The sheet is left filled; the mode alone turns the next save into an add.
    state().intKeyEditMode = 0;
    setWindowTitle(addCaption());
}
