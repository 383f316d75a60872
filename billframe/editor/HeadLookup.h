#pragma once

#include "billframe/editor/LookupSearch.h"
#include "billframe/store/HeaderField.h"

#include <QObject>

class clsBaseItem;
class clsOtherBase;
struct BillModuleState;
namespace ui { class SearchCombo; }

// One head lookup field of the bill editor: lists matching entries while the operator types
// (fetched beside the window on a server set, so that no key waits for it),
// opens the basic-data picker on F7 or the drop button, and turns the number into the stored
// entry (id, number, name) when the field is left.
class HeadLookup : public QObject {
    Q_OBJECT
public:
    HeadLookup(ui::SearchCombo* box, const HeaderField& field, BillModuleState& state,
               clsBaseItem& baseItem, clsOtherBase& otherBase, QObject* parent = nullptr);

    ui::SearchCombo* box() const { return m_box; }
    const HeaderField& field() const { return m_field; }
    QString entryId() const { return m_id; }
    QString entryNumber() const { return m_number; }
    QString entryName() const { return m_name; }
    // Shows the entry's name (the number while the field has the focus).
    void setEntry(const QString& id, const QString& number, const QString& name);
    void clear();

    void pickHeaderValue();
    // Asks for the list of the entries that match `text`; it shows when it comes.
    void fillHeaderComboList(const QString& text);
    // The check on leaving; false keeps the focus in the field.
    bool validate();

Q_SIGNALS:
    void entered();
    void left();
    void edited();
    // The entry the field names is another one (or none now).
    void entryChanged();

private:
    void take(const QString& id, const QString& number, const QString& name);
    void keyUp(int key);
    void keyDown(int key, bool* handled);
    void dropDown(bool* cancel);
    void rowChosen(int row);
    void showList(const LookupSearch::Request& request, const QList<QStringList>& rows);
    void gotFocus();
    void lostFocus();
    int linkKind() const { return m_field.linkKindText.trimmed().toInt(); }
    int classId() const { return m_field.classText.trimmed().toInt(); }

    ui::SearchCombo* m_box;
    HeaderField m_field;
    BillModuleState& m_state;
    clsBaseItem& m_baseItem;
    clsOtherBase& m_otherBase;
    QString m_id, m_number, m_name;
    LookupSearch* m_search;
    bool m_searching = false;   // typed text not yet listed: opening lists instead of picking
    bool m_listing = false;     // the list that came is being opened
};
