#pragma once

#include "common/owed/PaymentStore.h"

#include <QDialog>
#include <memory>
#include <optional>

class CodeBox;
class QComboBox;
class QLabel;
class QLineEdit;
namespace db { class Connection; class DbError; }
namespace rk { class Report; }
namespace ui { class DatePicker; class KeyedToolBar; class SpreadGrid; }

// 收款单 / 付款单: money received from a customer or paid to a supplier, typed from the keyboard
// as a bill is (Enter from box to box, Ctrl+S saves, Ctrl+N a new one, F9 checks). Below the
// head the party's items that are still open, with what is open on each (a red bill, an opening
// paid ahead and money on account are credits, open by a negative figure); 本次核销 sets part of
// the money against an item, F8 takes the credits against the bills and fills as much as is
// open bill after bill, and what is set against none stays on account (预收 / 预付). A saved
// payment previews and prints (right J03 / K03).
class frmPayment : public QDialog {
    Q_OBJECT
public:
    enum Column { BillId = 0, Date, BillNo, Kind, Amount, Settled, Open, ThisTime };

    // A new payment, or the saved one `paymentId`.
    explicit frmPayment(owed::Side side, qint64 paymentId = 0, QWidget* parent = nullptr);

    qint64 paymentId() const { return m_id; }
    bool isChecked() const { return m_status == 1; }
    // Each command gives true when it did what it says; a refusal has been shown.
    bool newPayment();
    bool save();
    bool removePayment();
    bool toggleCheck();
    // The saved payment's print; none, the refusal shown, when it is not saved or may not be printed.
    std::unique_ptr<rk::Report> createReport();
    bool preview();
    bool print();
    // Sets the money against the listed bills in order, each as far as is open on it.
    void fillInOrder();
    // Takes the code typed in the party box: the party's name and open bills, or a refusal.
    bool takePartner();
    // Esc, 关闭 and the window's close button ask first when what was typed is not saved.
    void reject() override;

    ui::KeyedToolBar* Toolbar1 = nullptr;
    QLineEdit* txtBillNo = nullptr;
    ui::DatePicker* dtpDate = nullptr;
    CodeBox* txtPartner = nullptr;
    QLabel* lblPartnerName = nullptr;
    QLineEdit* txtAmount = nullptr;
    QComboBox* cboAccount = nullptr;
    QLineEdit* txtNote = nullptr;
    QLabel* lblStatus = nullptr;
    ui::SpreadGrid* fps1 = nullptr;
    QLabel* lblTotals = nullptr;
    QLabel* lblMessage = nullptr;

private:
    // Work of the window on the set, as a write whose answer was lost remembers it.
    enum class Work { Save, Check, Uncheck, Remove };
    // A write whose commit's answer was lost and whose outcome is not known yet: the key it
    // stored with its rows, the work and the payment (0: a new one).
    struct Unsettled {
        QString key;
        Work work = Work::Save;
        qint64 id = 0;
    };
    enum class Earlier { None, Done, Unknown };

    bool load(qint64 id);
    void clear();
    bool readAccounts();
    // The party's open bills, the amounts of `rows` set against them; false on a failure shown.
    bool showBills(const QList<owed::PaymentStore::Settlement>& rows);
    void showTotals();
    void showState();
    // The amount typed; none (told) when it is no figure.
    std::optional<double> typedAmount(bool tell);
    owed::PaymentStore::Payment gathered() const;
    // Whether each 本次核销 typed is a figure of its item's sign; else the first that is not is
    // marked and made current, and the operator told why.
    bool sharesRead();
    bool mayLeave();
    bool mayPrint() const;
    void refuse(const QString& text);
    void edited();
    QString paymentName() const { return owed::paymentName(m_side); }
    void onToolbar(const QString& key);
    static QString verb(Work work);
    // Learns first what became of the write whose answer was lost earlier: Done where it is in
    // the set, and the window shows it done; Unknown where that cannot be told yet, as the clerk
    // is told; None where there was none, or it is not in the set.
    Earlier settleEarlier(db::Connection& c);
    // `failure` ended `work` on the payment `id`: true where only its answer was lost and it is in
    // the set after all, shown done; otherwise the clerk has been told one true outcome, with
    // `notDone` where it is known not to be done.
    bool doneAfterAll(db::Connection& c, const db::DbError& failure, Work work, qint64 id, const QString& notDone);
    // The work done, as the set holds it now (`storedId` the payment saved, where known); the
    // program remembers it with its key, so that a standby taking over without it names it to
    // the clerk.
    void showDone(db::Connection& c, const Unsettled& done, qint64 storedId = 0);
    void remember(db::Connection& c, const Unsettled& done);

    owed::Side m_side;
    qint64 m_id = 0;
    int m_status = 0;
    qint64 m_partnerId = 0;
    QString m_partnerCode;
    QList<owed::PaymentStore::OpenBill> m_bills;   // every open bill of the party
    QList<int> m_shown;                            // grid row r shows m_bills[m_shown[r - 1]]
    bool m_dirty = false;
    std::optional<Unsettled> m_unsettled;
};
