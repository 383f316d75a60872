#pragma once

#include "common/stockbooks/PeriodClose.h"

#include <QDialog>

namespace ui { class FlexGrid; class KeyedToolBar; }

// The bills of the session's current period that are neither checked nor cancelled: the
// ones that keep the period from being closed. Each opens read-only in the bill viewer; 审核
// asks for every bill listed to be checked at once.
class frmUnCheckBill : public QDialog {
    Q_OBJECT
public:
    explicit frmUnCheckBill(QWidget* parent = nullptr);

    // Replaces the list with `bills`; the last one becomes the current row.
    void fill(const QList<PeriodClose::OpenBill>& bills);
    // The bills listed, as last filled.
    const QList<PeriodClose::OpenBill>& bills() const { return m_bills; }
    // The current row's bill id, or 0 on the header or an empty list.
    qint64 takeCurrentBill() const;
    // Opens the current row's bill in the viewer; nothing on the header or an empty list.
    void showCurrentBill();

    ui::FlexGrid* vsf1 = nullptr;
    ui::KeyedToolBar* Toolbar1 = nullptr;

Q_SIGNALS:
    // 审核 was chosen, on the toolbar or in the menu.
    void checkRequested();

private:
    QList<PeriodClose::OpenBill> m_bills;
};
