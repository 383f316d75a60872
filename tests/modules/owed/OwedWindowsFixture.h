#pragma once

#include "modules/owed/frmPayment.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "platform/ui/input/DatePicker.h"
#include "modules/owed/frmOwedOpenings.h"
#include "modules/report/CodeBox.h"
#include "tests/modules/owed/OwedFixture.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// The month worked by hand for 甲商店: it owed 100.00 when the set began; in May sales of
// 300.00 (3rd) and 200.50 (10th), one of 50.00 not checked (12th, not owed yet) and a return
// of 30.00 (15th); on the 20th it paid 450.00, set by F8 against the opening (100.00), the
// sale of the 3rd (300.00) and, the return's 30.00 taken against it first, 80.00 of the sale of
// the 10th. It owes 120.50 at the month's end.
class OwedWindowsFixture : public OwedFixture {
protected:
    void SetUp() override
    {
        OwedFixture::SetUp();
        addSale(1, QStringLiteral("2024-05-03"), Shop1, 300);
        addSale(2, QStringLiteral("2024-05-10"), Shop1, 200.5);
        addSale(3, QStringLiteral("2024-05-12"), Shop1, 50, false);
        addSale(4, QStringLiteral("2024-05-15"), Shop1, -30);
    }

    static void show(QWidget& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    static void typeInto(QWidget* box, const QString& text)
    {
        box->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(box))
            edit->selectAll();
        typeText(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static void typeInCell(ui::SpreadGrid& grid, int row, int col, const QString& text)
    {
        ASSERT_TRUE(grid.setActiveCell(row, col));
        typeText(grid.view(), text);
        QTest::keyClick(grid.view(), Qt::Key_Return);
    }
    // The opening of 甲商店 typed and saved in 期初应收.
    void openingOf100()
    {
        frmOwedOpenings openings(owed::Side::Receivable);
        show(openings);
        ASSERT_EQ(openings.fps1->text(1, frmOwedOpenings::Code), QStringLiteral("01"));
        typeInCell(*openings.fps1, 1, frmOwedOpenings::Opening, QStringLiteral("100"));
        ASSERT_TRUE(openings.save()) << prompts.messages().join(u'|').toStdString();
    }
    // A new 收款单 of 甲商店 dated the 20th with `amount` typed from the keyboard.
    void typeHead(frmPayment& p, const QString& amount)
    {
        show(p);
        p.dtpDate->setIsoText(QStringLiteral("2024-05-20"));
        typeInto(p.txtPartner, QStringLiteral("01"));
        typeInto(p.txtAmount, amount);
    }
    // Row texts of the grid: bill number and 本次核销.
    static QStringList settled(const frmPayment& p)
    {
        QStringList rows;
        for (int r = 1; r < p.fps1->rowCount(); ++r)
            rows << p.fps1->text(r, frmPayment::BillNo) + QLatin1Char('=') + p.fps1->text(r, frmPayment::ThisTime);
        return rows;
    }
    // The month's payment saved and checked in the window.
    qint64 paidAndChecked()
    {
        frmPayment p(owed::Side::Receivable);
        typeHead(p, QStringLiteral("450"));
        QTest::keyClick(&p, Qt::Key_F8);
        QTest::keyClick(&p, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(&p, Qt::Key_F9);
        EXPECT_TRUE(p.isChecked()) << prompts.messages().join(u'|').toStdString();
        return p.paymentId();
    }
    static QStringList gridRow(const ui::FlexGrid& grid, int row, int from = 1)
    {
        QStringList cells;
        for (int c = from; c < grid.columnCount(); ++c)
            cells << grid.displayText(row, c);
        return cells;
    }
};
