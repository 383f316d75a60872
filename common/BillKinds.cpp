/*
 * Holds the fixed table of bill kinds and answers questions about it. The lookups and filters by
 * kind read the list from all(), where a kind's position is also its number, and
 * BillKind::counted() decides which kinds count in the stock. The list is built on the first call
 * and not changed afterwards, so what find() and of() hand out stays valid while the program runs.
 */
#include "common/BillKinds.h"

#include "common/owed/OwedKinds.h"

#include <stdexcept>

namespace billkinds {

namespace {

BillKind kind(int number, const char* name, const char* view, const char* letter, int sign,
              const char* direction = "", const char* red = "", const char* blue = "")
{
    BillKind k;
    k.kind = number;
    k.name = QString::fromUtf8(name);
    k.view = QString::fromLatin1(view);
    k.rightLetter = QString::fromLatin1(letter);
    k.stockSign = sign;
    k.directionCaption = QString::fromUtf8(direction);
    k.redCaption = QString::fromUtf8(red);
    k.blueCaption = QString::fromUtf8(blue);
    return k;
}

BillKind byOption(BillKind k)
{
    k.byOption = true;
    return k;
}

} // namespace

const QList<BillKind>& all()
{
    static const QList<BillKind> kinds{
        kind(0, "初始数据", "vInitData", "", 0),
        kind(1, "采购入库单", "vGIn", "A", 1, "采购/退货", "退货", "采购"),
        byOption(kind(2, "完工入库单", "vGWGIn", "D", 1, "", "红字", "蓝字")),
        kind(3, "生产领料单", "vGSCOut", "B", -1, "退库/出库", "退库", "出库"),
        byOption(kind(4, "销售出库单", "vGProductOut", "E", -1, "", "红字", "蓝字")),
        // Count lines carry their own sign: a loss is a negative line.
        kind(5, "盘点单", "vPD", "C", 1, "", "红字", "蓝字"),
        kind(6, "盘盈单", "vGMore", "", 1),
        byOption(kind(7, "其它入库单", "vGOtherIn", "F", 1, "", "红字", "蓝字")),
        byOption(kind(8, "其它出库单", "vGOtherOut", "G", -1, "", "红字", "蓝字")),
        // A transfer moves quantities between warehouses and nothing of the company's stock.
        byOption(kind(9, "仓库调拨单", "vGMove", "H", 0, "", "红字", "蓝字")),
    };
    return kinds;
}

const BillKind* find(int kind)
{
    // The number serves as the index, so a new kind must go at the end of the table with the next
    // number; -1 and 10 give nullptr.
    return kind >= 0 && kind < all().size() ? &all().at(kind) : nullptr;
}

const BillKind& of(int kind)
{
    if (const BillKind* k = find(kind))
        return *k;
    throw std::out_of_range("unknown bill kind");
}

QList<int> issuedKinds(int stockSign)
{
    return countedKinds(stockSign, false);
}

QList<int> countedKinds(int stockSign, bool allKinds)
{
    QList<int> kinds;
    for (const BillKind& k : all()) {
        // Sign 1 gives kinds 1 and 5, and with all kinds also 2 and 7. Kinds 0 and 6 have no
        // letter and are not by option, so they never count.
        if (k.counted(allKinds) && k.stockSign == stockSign)
            kinds << k.kind;
    }
    return kinds;
}

bool offered(int kind, bool allKinds)
{
    // A number outside the table is not an option kind and so passes as offered.
    return allKinds || !optionKinds().contains(kind);
}

bool rightOffered(const QString& rightNumber, bool allKinds)
{
    if (allKinds)
        return true;
    if (owed::isOwedRight(rightNumber))
        return false;
    // "E01" begins with the letter of kind 4 and is refused. An option kind must have a letter,
    // since an empty one is a prefix of every right.
    for (const BillKind& k : all())
        if (k.byOption && rightNumber.startsWith(k.rightLetter))
            return false;
    return true;
}

QList<int> optionKinds()
{
    QList<int> kinds;
    for (const BillKind& k : all()) {
        if (k.byOption)
            kinds << k.kind;
    }
    return kinds;
}

bool isCostField(const QString& field)
{
    return field.compare(QLatin1String("fPrice"), Qt::CaseInsensitive) == 0
           || field.compare(QLatin1String("fAmount"), Qt::CaseInsensitive) == 0;
}

} // namespace billkinds
