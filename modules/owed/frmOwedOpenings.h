#pragma once

#include "common/owed/CreditCheck.h"
#include "common/owed/OwedOpenings.h"

#include <QDialog>
#include <QSet>

class QLineEdit;
class QPushButton;
namespace ui { class KeyedToolBar; class SpreadGrid; }

// 期初应收 / 期初应付: every customer (or supplier) with what it owed, or was owed, when the
// set began, typed once as the goods' initial stock is; for customers also the 信用额度 a sale
// may take it to. Saving writes only the rows the operator changed.
class frmOwedOpenings : public QDialog {
    Q_OBJECT
public:
    enum Column { Id = 0, Code, Name, Opening, Limit, Note };

    explicit frmOwedOpenings(owed::Side side, QWidget* parent = nullptr);

    // Fills the grid; `codePart` keeps the parties whose code contains it ("" for all).
    bool load(const QString& codePart);
    // True when saved (or nothing to save); a failure has been shown.
    bool save();
    // Esc, 关闭 and the window's close button ask first when typed rows are not saved.
    void reject() override;

    ui::SpreadGrid* fps1 = nullptr;
    QLineEdit* txtCode = nullptr;
    QPushButton* cmdQuery = nullptr;
    ui::KeyedToolBar* Toolbar1 = nullptr;

private:
    bool mayLeaveRows();
    bool customers() const { return m_side == owed::Side::Receivable; }

    owed::Side m_side;
    QList<owed::OwedOpenings::OpeningRow> m_rows;   // as loaded, grid row r at index r - 1
    QString m_codePart;
    QSet<int> m_changed;                            // grid rows whose opening or note was edited
    QSet<int> m_limitChanged;                       // grid rows whose limit was edited
};
