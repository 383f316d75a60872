#pragma once

#include "billframe/store/BillLayout.h"

#include <QDialog>

class BillHeadPanel;
class QComboBox;
class QLabel;
class QLineEdit;
namespace db { class Connection; }
namespace ui { class DatePicker; class KeyedToolBar; class SpreadGrid; }

// The read-only bill viewer: one stored bill of any kind, laid out from its kind's layout.
// Every showing builds a new window, so nothing of an earlier bill is carried over.
class frmMainBill1 : public QDialog {
    Q_OBJECT
public:
    // The shared viewer, or the edition the reports open, whose head labels stay beside their
    // fields however often the window is resized.
    enum class Edition { Shared, Report };

    // Shows the bill modally; false (with a message) when it cannot be shown.
    static bool showBill(qint64 billId, QWidget* parent = nullptr, Edition edition = Edition::Shared);

    frmMainBill1(db::Connection& connection, qint64 billId, QWidget* parent = nullptr);
    // Whether the bill was found and loaded; otherwise the reason has been shown.
    bool isLoaded() const { return m_loaded; }
    int billKind() const { return m_kind; }
    void setEdition(Edition edition);
    const BillLayout& layout() const { return m_layout; }

    QLabel* lblTitle = nullptr;
    QLineEdit* txtBillNo = nullptr;
    ui::DatePicker* thdate = nullptr;
    QLineEdit* txtBiller = nullptr;
    QLineEdit* txtChecker = nullptr;
    QLabel* ImgCheck = nullptr;
    QLabel* ImgRed = nullptr;
    QList<QComboBox*> td;       // lookup head fields, layout order
    QList<QLineEdit*> teB;      // plain head fields
    ui::SpreadGrid* fps1 = nullptr;
    ui::SpreadGrid* fps2 = nullptr;
    ui::KeyedToolBar* Toolbar1 = nullptr;

    // Refills the totals row from the lines.
    void setSumCell();

private:
    bool buildBillForm(db::Connection& connection, qint64 billId);
    void buildHead();
    bool loadBill(db::Connection& connection, qint64 billId);

    BillHeadPanel* m_head = nullptr;
    BillLayout m_layout;
    int m_kind = 0;
    QString m_view;
    bool m_loaded = false;
};
