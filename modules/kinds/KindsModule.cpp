/*
 * Builds one profile and one state per bill kind on first request and keeps them in a function
 * static. state() checks the kind, has made() assemble the profile together with its journal
 * settings, and stores the result. profile() reads from that same state, so asking for a profile
 * also creates the state.
 */
#include "modules/kinds/KindsModule.h"

#include "billframe/BillModuleState.h"
#include "billframe/BillProfile.h"
#include "billframe/editor/frmTip.h"

#include <map>
#include <memory>
#include <stdexcept>

namespace kindsmodule {

namespace {

JournalProfile::TextBox box(const char* label, int pickerClass, bool pickName, const char* column)
{
    return {QString::fromUtf8(label), pickerClass, pickName, QString::fromLatin1(column)};
}

// The kind's own boxes first, then the goods and the note, as every module's.
JournalProfile journal(int kind)
{
    // The keys carry the kind: kind 4 keeps its period and locked columns under K4, apart from the
    // other kinds. Kinds 7 and 8 take the default branch and get a single warehouse box.
    JournalProfile j;
    j.periodKey = QStringLiteral("K%1").arg(kind);
    j.lockColumnsKey = j.periodKey;
    j.widthSuffix = QStringLiteral("K");
    switch (kind) {
    case 2:
        j.boxes = {box("生产部门：", 5, true, "fdeptidname"), box("仓库：", 4, true, "fstockid1name")};
        break;
    case 4:
        j.boxes = {box("客户代码：", 1, false, "fcustomeridnumber"), box("客户名称：", 1, true, "fcustomeridname")};
        break;
    case 9:
        j.boxes = {box("调出仓库：", 4, true, "fstockid1name"), box("调入仓库：", 4, true, "fstockid2name")};
        break;
    default:
        j.boxes = {box("仓库：", 4, true, "fstockid1name")};
        break;
    }
    j.boxes << box("货品代码：", 3, false, "fitemidnumber") << box("货品名称：", 3, true, "fitemidname")
            << box("规格型号：", 0, false, "fmodel") << box("备注：", 0, false, "fmemory");
    j.selectionPresets = false;
    j.offersAppend = false;
    return j;
}

BillProfile made(int kind)
{
    // Only kind 4 gets selling prices and the credit limit check. Kinds 4, 8 and 9 enter the block
    // below; 2 and 7 keep the profile's defaults for what it sets.
    BillProfile p{.kind = kind, .sellingPrices = kind == 4, .checksCreditLimit = kind == 4, .journal = journal(kind)};
    // Issues and transfers take stock: their cost comes from it, and where stock may go below
    // zero the save shows what would and asks.
    if (issues(kind) || kind == 9) {
        p.linePrice = BillProfile::LinePrice::StockCostWhenEmpty;
        // The kind is captured by value because the check runs after made() has returned.
        // state(kind) may only be called that late: while made() runs the state is not in the map
        // yet, and the call would start building it again without end.
        p.saveCheck = [kind](db::Connection& c, qint64 billId, const QList<StockShortage>& inWarehouses) {
            return frmTip::check(state(kind), c, billId, inWarehouses);
        };
        p.saveCheckOnShortagesOnly = true;
    }
    return p;
}

} // namespace

const QList<int>& kinds()
{
    static const QList<int> all{2, 4, 7, 8, 9};
    return all;
}

bool issues(int kind)
{
    return kind == 4 || kind == 8;
}

const BillProfile& profile(int kind)
{
    return state(kind).profile;
}

BillModuleState& state(int kind)
{
    static std::map<int, std::unique_ptr<BillModuleState>> states;
    // Tested before the lookup, so an unknown kind never gets an entry in the map.
    if (!kinds().contains(kind))
        throw std::out_of_range("not a kind of this module");
    auto it = states.find(kind);
    if (it == states.end())
        it = states.emplace(kind, std::make_unique<BillModuleState>(made(kind))).first;
    return *it->second;
}

} // namespace kindsmodule
