/*
 * Ties a search box in the bill head to one chosen entry of id, number and name. Typing starts a
 * search whose answer fills and opens the list; F7 or the drop-down opens a picker window. Both
 * ways merely put a number into the box: validate() looks that number up and takes the entry, so
 * the id follows the text only once the box is validated. With focus the box shows the entry's
 * number, without it the name. m_searching and m_listing tell dropDown() whether to search, pick
 * or let the list open.
 */
#include "billframe/editor/HeadLookup.h"

#include "basedata/clsBaseItem.h"
#include "basedata/clsOtherBase.h"
#include "billframe/BillModuleState.h"
#include "common/Session.h"
#include "common/mdlStock.h"
#include "platform/ui/input/FocusChain.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/input/SearchCombo.h"

#include <QLineEdit>

namespace {

// Keys that move, switch modes or call functions: they leave the list alone.
bool ignoredKey(int key)
{
    switch (key) {
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Shift:
    case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Pause: case Qt::Key_CapsLock: case Qt::Key_PageUp:
    case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Home: case Qt::Key_Left: case Qt::Key_Up:
    case Qt::Key_Right: case Qt::Key_Down: case Qt::Key_Insert: case Qt::Key_Delete: case Qt::Key_Menu:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return key >= Qt::Key_F1 && key <= Qt::Key_F12;
    }
}

} // namespace

HeadLookup::HeadLookup(ui::SearchCombo* box, const HeaderField& field, BillModuleState& state,
                       clsBaseItem& baseItem, clsOtherBase& otherBase, QObject* parent)
    : QObject(parent), m_box(box), m_field(field), m_state(state), m_baseItem(baseItem),
      m_otherBase(otherBase), m_search(new LookupSearch(this))
{
    m_box->setHeadings({QString(), QStringLiteral("代码"), QStringLiteral("名称")});
    m_box->setListColumnHidden(0, true);   // the typed text the rows are kept under
    connect(m_box, &ui::SearchCombo::keyReleased, this, [this](int key) { keyUp(key); });
    connect(m_box, &ui::SearchCombo::keyPressed, this, [this](int key, Qt::KeyboardModifiers, bool* handled) {
        keyDown(key, handled);
    });
    connect(m_box, &ui::SearchCombo::opening, this, &HeadLookup::dropDown);
    connect(m_box, &ui::SearchCombo::rowChosen, this, &HeadLookup::rowChosen);
    // The signal asks whether to cancel, validate() whether the text is good, hence the negation.
    connect(m_box, &ui::SearchCombo::validating, this, [this](bool* cancel) { *cancel = !validate(); });
    connect(m_box, &ui::SearchCombo::focusEntered, this, &HeadLookup::gotFocus);
    connect(m_box, &ui::SearchCombo::focusLeft, this, &HeadLookup::lostFocus);
    connect(m_box->lineEdit(), &QLineEdit::textEdited, this, &HeadLookup::edited);
    connect(m_search, &LookupSearch::answered, this, &HeadLookup::showList);
    connect(m_search, &LookupSearch::failed, this,
            [this](const QString& message) { ui::prompts().message(message, m_state.msgTitle, ui::Icon::Critical); });
}

void HeadLookup::setEntry(const QString& id, const QString& number, const QString& name)
{
    take(id, number, name);
    // Keeps to the rule of gotFocus() and lostFocus(), so an entry set from outside looks the same
    // as one typed.
    m_box->setText(m_box->lineEdit()->hasFocus() ? number : name);
}

void HeadLookup::clear()
{
    take({}, {}, {});
    m_box->setText(QString());
}

void HeadLookup::take(const QString& id, const QString& number, const QString& name)
{
    // Compared before the members are overwritten, and signalled after all three are set, so that
    // a listener reads the new entry. A new number or name under the same id gives no signal.
    const bool changed = id != m_id;
    m_id = id;
    m_number = number;
    m_name = name;
    if (changed)
        Q_EMIT entryChanged();
}

void HeadLookup::gotFocus()
{
    if (!m_id.isEmpty())
        m_box->setText(m_number);
    Q_EMIT entered();
}

void HeadLookup::lostFocus()
{
    // The search is dropped before the text changes to the name, which nobody typed and which
    // should bring up no list.
    m_search->forget();
    if (!m_id.isEmpty())
        m_box->setText(m_name);
    Q_EMIT left();
}

void HeadLookup::keyUp(int key)
{
    if (ignoredKey(key))
        return;
    if (m_box->text().trimmed().isEmpty()) {
        m_search->forget();
        m_box->clearRows();
        m_box->close();
        return;
    }
    // Stays set until a matching answer is shown. Opening the list in the meantime asks again for
    // the typed text instead of bringing up the picker.
    m_searching = true;
    fillHeaderComboList(m_box->text());
}

void HeadLookup::dropDown(bool* cancel)
{
    // m_listing is set while showList() opens the list itself, and that opening goes through. Any
    // other is cancelled, since the rows have to be fetched first or the picker takes the list's
    // place.
    if (m_listing)
        return;
    *cancel = true;
    if (m_searching)
        fillHeaderComboList(m_box->text());
    else
        pickHeaderValue();
}

void HeadLookup::fillHeaderComboList(const QString& text)
{
    LookupSearch::Request request;
    request.list = LookupSearch::Request::List::Head;
    request.linkKind = linkKind();
    request.classId = classId();
    request.text = text.trimmed();
    m_search->ask(request);
}

// The list of what the box still holds, opened under it; a list of earlier typing is dropped.
void HeadLookup::showList(const LookupSearch::Request& request, const QList<QStringList>& rows)
{
    if (request.text != m_box->text().trimmed())
        return;
    m_box->clearRows();
    // Column 0 is the hidden one. Typing 12 keeps the rows under "12", " 12", "12" and so on in
    // turn. value() gives an empty cell where a row has fewer than two columns.
    for (int i = 0; i < rows.size(); ++i)
        m_box->addRow({i % 2 == 0 ? request.text : QLatin1Char(' ') + request.text, rows.at(i).value(0), rows.at(i).value(1)});
    m_searching = false;
    // A list already open simply shows its new rows.
    if (m_box->isOpen())
        return;
    m_box->setLook(ui::SearchCombo::Look::Search);
    // open() emits opening while it runs; without the flag dropDown() would cancel it and search
    // again.
    m_listing = true;
    m_box->open();
    m_listing = false;
}

void HeadLookup::rowChosen(int row)
{
    if (row < 0)
        return;
    m_box->setText(m_box->cell(row, 1));
    m_box->setLook(ui::SearchCombo::Look::Collapsed);
}

void HeadLookup::keyDown(int key, bool* handled)
{
    if (key == Qt::Key_F7) {
        pickHeaderValue();
        *handled = true;
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    if (m_box->text().trimmed().isEmpty()) {
        // Enter on an empty box drops the entry here, without waiting for validation.
        take({}, {}, {});
    } else if (m_box->isOpen() && m_box->rowCount() > 0) {
        // With no row highlighted, currentRow() is negative and the first row is taken. Column 1
        // holds the code, which is what validate() looks up.
        m_box->setText(m_box->cell(std::max(m_box->currentRow(), 0), 1));
    }
    m_box->close();
    ui::FocusChain::next(m_box);
    *handled = true;
}

void HeadLookup::pickHeaderValue()
{
    const int kind = linkKind();
    const int cls = classId();
    // Without a class there is nothing to list, so neither picker opens.
    if (cls == 0)
        return;
    const db::ConnectionString connection = session().connection;
    QString number;
    if (kind == 1) {
        m_baseItem.ItemClassId = cls;
        m_baseItem.UserRight = m_state.gUserRight;
        m_baseItem.ShowItems(cls, m_state.gSeekItem, m_box->text().trimmed(), connection, clsBaseItem::PickMode,
                             QLatin1String(clsBaseItem::CallerCode), 0, QString());
        number = m_baseItem.ItemNumber;
        // The picker object belongs to the caller and outlives this pick; its result is emptied
        // once read, so that it cannot be taken for the result of a later one.
        m_baseItem.ItemId = m_baseItem.ItemNumber = m_baseItem.ItemName = QString();
    } else if (kind == 2) {
        m_otherBase.UserRight = m_state.gUserRight;
        m_otherBase.PickItem(1, cls, connection, QLatin1String(clsOtherBase::PickCallerCode));
        number = m_otherBase.ItemNumber;
        m_otherBase.ItemId = m_otherBase.ItemNumber = m_otherBase.ItemName = QString();
    }
    // A pick edits the box as typing does, whether or not the box is left before the window.
    if (!number.isEmpty()) {
        m_box->setText(number);
        Q_EMIT edited();
    }
}

bool HeadLookup::validate()
{
    const QString text = m_box->text().trimmed();
    if (text.isEmpty()) {
        clear();
        return true;
    }
    // A disabled box, or a field without a link kind or class, is accepted as it stands, and the
    // entry it holds is kept.
    if (!m_box->isEnabled() || linkKind() == 0 || classId() == 0)
        return true;
    FoundItem found;
    if (mdlStock::checkItemNumber(linkKind(), classId(), text, found)) {
        // The box text is left alone here; lostFocus() replaces it with the name.
        take(found.fitemid, found.fnumber, found.fname);
        return true;
    }
    // The old entry goes before the message appears, so the wrong text is never paired with the id
    // of the entry before it. Returning false then cancels leaving the box.
    take({}, {}, {});
    ui::prompts().message(m_field.shortCaption() + QStringLiteral("输入不正确"), m_state.msgTitle, ui::Icon::Warning);
    return false;
}
