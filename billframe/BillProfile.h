#pragma once

#include "billframe/JournalProfile.h"
#include "billframe/store/SaveContext.h"
#include "common/BillKinds.h"

#include <QList>
#include <QString>
#include <functional>

namespace db { class Connection; }
class frmMainBill;

// What makes one bill module differ from another on the shared framework. The facts of the
// bill kind itself (name, view, rights letter, direction texts, stock sign) come from the
// table of bill kinds; the profile adds how the module's editor, query dialog and journal
// treat its bills. Fill it with designated initialisers so that a new field never shifts
// the others.
struct BillProfile {
    // Where a line's price comes from when its goods item is chosen. Picked goods imported at
    // once take the stock unit cost under either stock rule, but only when the item has stock.
    enum class LinePrice {
        PurchasePrice,        // the item's purchase price, when the account set's option says so
        StockCostWhenEmpty,   // the stock unit cost, when the price cell is empty or 0
        StockCostAlways,      // the stock unit cost, always
    };

    // A command the module adds to the editor's edit menu, after a separator.
    struct EditCommand {
        QString name;       // object name of the menu entry
        QString caption;
        std::function<void(frmMainBill&)> run;
        bool allKindsOnly = false;   // offered only while the set keeps all its kinds
    };

    int kind = 0;
    QList<int> signedRoles{};            // ColumnRoles whose cells may go below 0
    LinePrice linePrice = LinePrice::PurchasePrice;
    bool refusesEmptyQuantity = true;    // a line with no quantity stops the save
    bool loadKeepsSigns = false;         // loaded lines show their stored sign
    SaveCheck saveCheck{};               // after posting, inside the save; see SaveContext
    bool saveCheckOnShortagesOnly = false;   // the check asks only about stock taken below zero
    bool sellingPrices = false;          // lines priced to a customer (SaleLinePrices); right "04" sees the cost
    bool checksCreditLimit = false;      // a sale past the customer's 信用额度 warns or is refused (CreditLimitCheck)
    bool countsByShelf = false;          // a count typed as counted quantities (CountLines), all kinds kept
    QList<EditCommand> editCommands{};
    JournalProfile journal{};            // query dialog and journal, with their settings keys

    const BillKind& billKind() const { return billkinds::of(kind); }
    const QString& defaultBillName() const { return billKind().name; }
    const QString& viewName() const { return billKind().view; }
    const QString& rightLetter() const { return billKind().rightLetter; }
    const QString& redCaption() const { return billKind().redCaption; }
    const QString& blueCaption() const { return billKind().blueCaption; }
    int stockSign() const { return billKind().stockSign; }
    bool mayBeNegative(int role) const { return signedRoles.contains(role); }

    QString right(const char* suffix) const { return rightLetter() + QLatin1String(suffix); }
    QString editorSettingsKey() const { return QStringLiteral("frmMainBill%1").arg(kind); }
};
