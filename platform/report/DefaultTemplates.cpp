/*
 * Builds the report, bill, payment sheet, count sheet and free report templates that the program
 * makes by itself. Two constant tables say what differs between reports and between bills. Each
 * builder starts from frame(), which sets page, title, page footer and grid, then stacks header
 * lines downward, adds the columns with widths shared out over the body, and fills the report
 * footer. Positions are twips within a band, and a band's height must be kept in step with the
 * boxes put into it. Columns meet their data by field name, so the names and the numbering of
 * fields are part of the contract with the callers.
 */
#include "platform/report/DefaultTemplates.h"

#include "platform/report/LabelTemplates.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace rk {

namespace {

// In the order left, top, right, bottom: about 10 mm at the sides and 15 mm above and below.
const QMargins kMargins(567, 850, 567, 850);
constexpr int kTitleHeight = 520;
// The title ends at 520 and the first header line starts at 650. Lines are 300 high and 350 apart,
// so 50 stay free between one and the next.
constexpr int kLineTop = 650;
constexpr int kLineHeight = 300;
constexpr int kLineStep = 350;
constexpr int kShopLine = 450;   // the shop's name above a bill's title

// The table fills these members by position, so a new one belongs at the end with a default; put
// in the middle, it would shift the values of the existing rows.
struct ReportRow {
    int id;
    QString title;
    bool landscape;
    QStringList header;    // header controls 2..
    QStringList columns;   // "group/title"; a trailing "*" marks a numeric column, a leading "=" a
                           // field the rows carry and the page leaves out, as the window does
    bool amounts = false;  // every numeric column is money, printed to the cent
    bool shipped = true;   // written into new sets and the program folder; else built when asked for
    QString signature = {};   // a statement's line for the party to sign, below the report footer
    bool shopLines = false;   // the shop's address and telephone below the title, as on a delivery note
};

// For 入库 this gives 入库/数量*, 入库/单价* and 入库/金额*, three numeric columns under one group heading.
QStringList grouped(const QString& group)
{
    return {group + QStringLiteral("/数量*"), group + QStringLiteral("/单价*"), group + QStringLiteral("/金额*")};
}

// Works on its own copy, so a shared column list can serve several reports. inserted(notice, 3,
// 批次) puts the batch between 规格型号 and 最低库存 and leaves notice as it was.
QStringList inserted(QStringList list, int at, const QString& item)
{
    list.insert(at, item);
    return list;
}

const std::vector<ReportRow>& reportRows()
{
    // Built once, on the first call, and constant from then on, so the pointers reportRow() gives
    // out stay valid.
    static const std::vector<ReportRow> table = [] {
        const QStringList dates{QStringLiteral("起始日期："), QStringLiteral("截止日期：")};
        const QStringList purchaseHead = dates + QStringList{QStringLiteral("货品代码："), QStringLiteral("供应商代码：")};
        const QStringList salesHead = dates + QStringList{QStringLiteral("产品代码："), QStringLiteral("客户代码：")};
        const QStringList dailyHead{QStringLiteral("日期："), QStringLiteral("物料代码："), QStringLiteral("仓库代码：")};
        const QStringList periodHead = dates + QStringList{QStringLiteral("物料代码："), QStringLiteral("仓库代码：")};
        // The position of a column decides its field name in report(), f1 for the first. Putting
        // one in the middle renames all that follow, and the rows supplied must change with it.
        const QStringList daily = QStringLiteral("日期,物料代码,物料名称,规格型号,昨日结存*,今日收入*,今日发出*,今日结存*,"
                                                 "计量单位,最低库存*,最高库存*").split(QLatin1Char(','));
        const QStringList period = QStringLiteral("日期,物料代码,物料名称,规格型号,期初结存*,本期收入*,本期发出*,期末结存*,"
                                                  "计量单位,最低库存*,最高库存*").split(QLatin1Char(','));
        const QStringList notice = QStringLiteral("货品代码,货品名称,规格型号,最低库存*,最高库存*,实存数量*,超出*,缺少*,"
                                                  "计量单位").split(QLatin1Char(','));
        const QStringList inbound = QStringLiteral("货品代码,货品名称,规格型号,计量单位,数量*,单价*,金额*").split(QLatin1Char(','));
        const QStringList sales = QStringLiteral("产品代码,产品名称,规格型号,数量*,单价*,金额*,销售单价*,销售金额*,毛利润*")
                                      .split(QLatin1Char(','));
        const QStringList items = QStringLiteral("货品代码,货品名称,规格型号").split(QLatin1Char(','));
        const QStringList onHand = QStringLiteral("货品代码,货品名称,规格型号,数量*,计量单位,单价*,金额*,最低库存*,最高库存*")
                                       .split(QLatin1Char(','));
        const QString warehouse = QStringLiteral("仓库名称");
        // Reports may share a title, as 64 and 65 do, so the id alone tells them apart. An empty
        // text in a header list still makes a box: it keeps its place among the header controls
        // and its share of the line.
        return std::vector<ReportRow>{
            {60, QStringLiteral("即时库存"), false, {}, onHand},
            // By warehouse: built when asked for, until a set's administrator saves a design of it.
            {61, QStringLiteral("即时库存"), false, {}, QStringList{QStringLiteral("仓库")} + onHand, false, false},
            {62, QStringLiteral("收发单据汇总表"), true, dates + QStringList{QStringLiteral("货品代码：")},
             items + QStringList{QStringLiteral("计量单位")} + grouped(QStringLiteral("入库")) + grouped(QStringLiteral("出库"))},
            {63, QStringLiteral("收发存明细表"), true, dates + QStringList{QStringLiteral("货品代码：")},
             QStringLiteral("日期,单据编号,单据类型,货品代码,货品名称,规格型号,备注,入库/计量单位").split(QLatin1Char(','))
                 + grouped(QStringLiteral("入库")) + QStringList{QStringLiteral("出库/计量单位")} + grouped(QStringLiteral("出库"))},
            {64, QStringLiteral("存量比较表"), false, {QStringLiteral("货品代码：")}, notice},
            {65, QStringLiteral("存量比较表"), false, {QStringLiteral("货品代码：")}, inserted(notice, 3, QStringLiteral("批次"))},
            {66, QStringLiteral("收发存日报表"), true, dailyHead, daily},
            {67, QStringLiteral("收发存日报表"), true, dailyHead, inserted(daily, 1, warehouse)},
            {68, QStringLiteral("收发存汇总表"), true, {QStringLiteral("货品代码："), QString()},
             QStringList{QStringLiteral("级次")} + items + QStringList{QStringLiteral("计量单位")} + grouped(QStringLiteral("期初结存"))
                 + grouped(QStringLiteral("本期收入")) + grouped(QStringLiteral("本期发出")) + grouped(QStringLiteral("期末结存"))
                 + QStringList{QStringLiteral("最低库存*"), QStringLiteral("最高库存*")}},
            {70, QStringLiteral("收发存时间段报表"), true, periodHead, period},
            {71, QStringLiteral("收发存时间段报表"), true, periodHead, inserted(period, 1, warehouse)},
            {74, QStringLiteral("库存台账"), true, dates + QStringList{QString()},
             QStringLiteral("=单据内码,日期,类型,摘要,单据编号,计量单位").split(QLatin1Char(',')) + grouped(QStringLiteral("收入"))
                 + grouped(QStringLiteral("发出")) + grouped(QStringLiteral("结余")) + QStringList{QStringLiteral("备注")}},
            {100, QStringLiteral("供应商采购汇总表"), false, purchaseHead,
             QStringList{QStringLiteral("供应商")} + items + QStringLiteral("数量*,单价*,金额*").split(QLatin1Char(','))},
            {102, QStringLiteral("入库汇总表"), false, purchaseHead, inserted(inbound, 3, QStringLiteral("供应商"))},
            {104, QStringLiteral("出库汇总表"), false, dates + QStringList{QStringLiteral("货品代码："), QStringLiteral("部门代码：")},
             QStringList{QStringLiteral("部门")} + inbound},
            {106, QStringLiteral("客户产品销售汇总表"), true, salesHead, QStringList{QStringLiteral("客户")} + sales},
            {108, QStringLiteral("产品销售汇总表"), true, salesHead, inserted(sales, 3, QStringLiteral("客户"))},
            {110, QStringLiteral("入库汇总表"), false, purchaseHead, inbound},
            {111, QStringLiteral("产品销售汇总表"), true, salesHead, sales},
            // Money owed: built from here until a set's administrator saves a design of them.
            {140, QStringLiteral("客户对账单"), false, {QStringLiteral("客户："), QStringLiteral("起始日期："), QStringLiteral("截止日期：")},
             QStringLiteral("日期,单据编号,摘要,应收金额*,收款金额*,余额*").split(QLatin1Char(',')), true, false,
             QStringLiteral("客户确认（签字）："), true},
            {141, QStringLiteral("供应商对账单"), false, {QStringLiteral("供应商："), QStringLiteral("起始日期："), QStringLiteral("截止日期：")},
             QStringLiteral("日期,单据编号,摘要,应付金额*,付款金额*,余额*").split(QLatin1Char(',')), true, false,
             QStringLiteral("供应商确认（签字）："), true},
            {142, QStringLiteral("应收汇总表"), false, dates + QStringList{QStringLiteral("客户代码：")},
             QStringLiteral("客户代码,客户名称,期初余额*,本期应收*,本期收款*,期末余额*").split(QLatin1Char(',')), true, false},
            {143, QStringLiteral("应付汇总表"), false, dates + QStringList{QStringLiteral("供应商代码：")},
             QStringLiteral("供应商代码,供应商名称,期初余额*,本期应付*,本期付款*,期末余额*").split(QLatin1Char(',')), true, false},
            {144, QStringLiteral("应收账龄分析表"), true, {QStringLiteral("截止日期："), QStringLiteral("客户代码：")},
             QStringLiteral("客户代码,客户名称,0-30天*,31-60天*,61-90天*,90天以上*,预收未核销*,余额*").split(QLatin1Char(',')), true, false},
            {145, QStringLiteral("应付账龄分析表"), true, {QStringLiteral("截止日期："), QStringLiteral("供应商代码：")},
             QStringLiteral("供应商代码,供应商名称,0-30天*,31-60天*,61-90天*,90天以上*,预付未核销*,余额*").split(QLatin1Char(',')), true, false},
            {146, QStringLiteral("收款单列表"), true, dates + QStringList{QStringLiteral("客户代码：")},
             QStringLiteral("日期,单据编号,客户代码,客户名称,收款金额*,结算账户,已核销*,预收未核销*,状态,备注").split(QLatin1Char(',')), true, false},
            {147, QStringLiteral("付款单列表"), true, dates + QStringList{QStringLiteral("供应商代码：")},
             QStringLiteral("日期,单据编号,供应商代码,供应商名称,付款金额*,结算账户,已核销*,预付未核销*,状态,备注").split(QLatin1Char(',')), true, false},
        };
    }();
    return table;
}

// Gives a null pointer for an id the table does not hold; both callers test for it before using
// the row.
const ReportRow* reportRow(int id)
{
    for (const ReportRow& s : reportRows())
        if (s.id == id)
            return &s;
    return nullptr;
}

// The first key found in the title wins, so the order of the list matters: 供应商代码 matches 代码 and
// weighs 1.2, not the 1.6 of 供应商. A numeric column weighs 1.0 whatever its title, and so does a
// text title without a key, such as 日期.
double weightOf(const QString& title, bool numeric)
{
    static const std::pair<const char*, double> weights[] = {
        {"规格型号", 1.2}, {"代码", 1.2}, {"名称", 1.6}, {"单位", 0.8}, {"供应商", 1.6}, {"客户", 1.6},
        {"部门", 1.6}, {"备注", 1.6}, {"摘要", 1.6}, {"级次", 0.6}, {"行号", 0.6}};
    if (numeric)
        return 1.0;
    for (const auto& [key, weight] : weights)
        if (title.contains(QString::fromUtf8(key)))
            return weight;
    return 1.0;
}

// Widths by weight, the last column taking the rounding rest, so they add up to the body.
void spreadWidths(std::vector<GridColumn>& columns, const std::vector<double>& weights, int body)
{
    // `weights` needs one entry for each column. Three equal weights over a body of 1000 give 333,
    // 333 and 334: the rounding down of the earlier columns goes to the last.
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    int used = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        columns[i].width = i + 1 == columns.size() ? body - used : int(body * weights[i] / total);
        used += columns[i].width;
    }
}

FontDef titleFont()
{
    FontDef f;
    f.size = 16;
    f.bold = true;
    return f;
}

// A box that prints a value (system, parameter or field) after its prefix.
Box boundBox(BoxKind kind, const QString& source, QRect geom, const QString& prefix)
{
    Box b;
    b.kind = kind;
    b.source = source;
    b.text = prefix;
    b.geom = geom;
    return b;
}

Box systemBox(const QString& value, QRect geom, const QString& prefix = {})
{
    return boundBox(BoxKind::System, value, geom, prefix);
}

Box textBox(const QString& text, QRect geom)
{
    Box b;
    b.text = text;
    b.geom = geom;
    return b;
}

Box parameterBox(const QString& prefix, const QString& parameter, QRect geom)
{
    return boundBox(BoxKind::Parameter, parameter, geom, prefix);
}

// Names are compared without regard to case and those already present are passed over, so a
// builder may name a parameter that shopLine() has declared before.
void declareParameters(Template& t, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const QString n = QString::fromLatin1(name);
        if (std::none_of(t.parameters.begin(), t.parameters.end(),
                         [&n](const Param& p) { return p.name.compare(n, Qt::CaseInsensitive) == 0; }))
            t.parameters.push_back({n, {}});
    }
}

Box fieldBox(const QString& prefix, const QString& field, QRect geom, const QString& format = {})
{
    Box b = boundBox(BoxKind::Field, field, geom, prefix);
    b.format = format;
    return b;
}

// Page, title line, page footer and grid defaults that every shipped template shares.
Template frame(const QString& title, bool landscape)
{
    Template t;
    t.title = title;
    t.page.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    t.page.margins = kMargins;
    // Taken after the orientation and the margins are set, because the body's width follows from
    // them.
    const int body = t.page.bodyRect().width();
    // Bound to the title value instead of holding a copy of the text; the text itself is kept in
    // t.title.
    Box heading = systemBox(QStringLiteral("title"), QRect(0, 0, body, kTitleHeight));
    heading.font = titleFont();
    heading.align = Qt::AlignCenter;
    Band& header = t.band(BandKind::ReportHeader);
    // 650 + 300 + 50 makes 1000, room for the title and one line. headerLine() raises it when
    // lines are placed lower.
    header.height = kLineTop + kLineHeight + 50;
    header.boxes.push_back(heading);
    Band& pageFooter = t.band(BandKind::PageFooter);
    pageFooter.height = 400;
    // From 60 to 360, inside the band's height of 400.
    Box pages = systemBox(QStringLiteral("pageOfPages"), QRect(0, 60, body, kLineHeight));
    pages.align = Qt::AlignCenter;
    pageFooter.boxes.push_back(pages);
    t.grid.enabled = true;
    return t;
}

// Boxes side by side on one line of the report header, equal widths.
template <typename Make>
void headerLine(Template& t, int count, int top, Make make)
{
    const int body = t.page.bodyRect().width();
    Band& header = t.band(BandKind::ReportHeader);
    // Multiplying before dividing keeps the boxes evenly placed: a body of 1000 with three boxes
    // starts them at 0, 333 and 666, each 333 wide. A count of 0 adds no box.
    for (int i = 0; i < count; ++i)
        header.boxes.push_back(make(i, QRect(body * i / count, top, body / count, kLineHeight)));
    // The height can only grow here, so lines may be added in any order; report() places the
    // shop's line above the others after them. A line at 1000 needs 1350.
    header.height = qMax(header.height, top + kLineHeight + 50);
}

GridColumn textColumn(const QString& title, const QString& field)
{
    GridColumn c;
    c.title = title;
    c.field = field;
    return c;
}

GridColumn numericColumn(const QString& title, const QString& field, bool amount = false)
{
    GridColumn c;
    c.title = title;
    c.field = field;
    c.align = Qt::AlignRight;
    c.zeroBlank = true;
    // Two fixed decimals for money, known by the flag or by 金额 or 利润 in the title. Others, 单价 and
    // 数量 among them, get the format with optional decimals unless the caller sets another.
    c.format = amount || title.contains(QStringLiteral("金额")) || title.contains(QStringLiteral("利润"))
                   ? QStringLiteral("#,###0.00")
                   : QStringLiteral("#,###0.##");
    return c;
}

// The shop's address and telephone on the line at `top` of the report header.
void shopLine(Template& t, int top)
{
    headerLine(t, 2, top, [](int i, QRect r) {
        return i == 0 ? parameterBox(QStringLiteral("地址："), QStringLiteral("shopAddress"), r)
                      : parameterBox(QStringLiteral("电话："), QStringLiteral("shopPhone"), r);
    });
    // Declared together with the boxes that print them, so a caller of shopLine() need not do it.
    declareParameters(t, {"shopAddress", "shopPhone"});
}

// Below a delivery note's lines: the total in figures and in capitals, and the lines the
// deliverer and the receiver sign on. Returns where the line of the bill's own signers goes.
int addDeliveryFooter(Template& t)
{
    // Only the boxes are added here; the band's height is left to the caller, who works it out
    // from the value returned.
    const int body = t.page.bodyRect().width();
    Band& footer = t.band(BandKind::ReportFooter);
    // Each on a line of its own, so that the largest total a bill holds prints whole in both.
    footer.boxes.push_back(parameterBox(QStringLiteral("合计金额："), QStringLiteral("totalAmount"), QRect(0, 60, body, kLineHeight)));
    footer.boxes.push_back(
        parameterBox(QStringLiteral("人民币大写："), QStringLiteral("amountInWords"), QRect(0, 60 + kLineStep, body, kLineHeight)));
    // 60 + 2 x 350 = 760, below the two lines for the total.
    const int signTop = 60 + 2 * kLineStep;
    for (int i = 0; i < 2; ++i) {
        const int left = body * i / 2;
        footer.boxes.push_back(textBox(QString::fromUtf8(i == 0 ? "送货人（签字）：" : "收货人（签字）："),
                                       QRect(left, signTop, 2200, kLineHeight)));
        Box line;
        line.kind = BoxKind::Line;
        // Each half holds a label of 2200 and a line that stops 400 short of the half's end, so
        // the two signing lines do not meet. A height of 0 makes the line level, at the foot of
        // its label.
        line.geom = QRect(left + 2200, signTop + kLineHeight, body / 2 - 2600, 0);
        footer.boxes.push_back(line);
    }
    // 760 + 700 = 1460, one line step left free below the signatures.
    return signTop + 2 * kLineStep;
}

// Titles, files and labels are UTF-8 and are read with fromUtf8, the field names with fromLatin1.
// As in ReportRow, the rows are filled by position.
struct BillRow {
    int kind;
    const char* title;
    const char* file;
    std::vector<std::pair<const char*, const char*>> partners;   // label, field: partners and warehouse
    bool sale = false;   // a delivery note: the customer sees selling prices, never the cost
};

const std::vector<BillRow>& billRows()
{
    static const std::vector<BillRow> table{
        {1, "采购入库单", "采购入库单.grf", {{"供应商：", "fsupplyidName"}, {"仓库：", "fstockid1Name"}}},
        {3, "生产领料单", "生产领料单.grf",
         {{"领料部门：", "fdeptidName"}, {"领料人：", "femperidName"}, {"仓库：", "fstockid1Name"}}},
        {5, "盘点单", "盘点单.grf", {{"仓库：", "fstockid1Name"}, {"盘点人：", "femperidName"}}},
        // The kinds issued with all kinds kept.
        {2, "完工入库单", "完工入库单.grf", {{"生产部门：", "fdeptidName"}, {"仓库：", "fstockid1Name"}}},
        {4, "销售出库单", "销售出库单.grf", {{"客户：", "fcustomeridName"}, {"仓库：", "fstockid1Name"}}, true},
        {7, "其它入库单", "其它入库单.grf", {{"仓库：", "fstockid1Name"}}},
        {8, "其它出库单", "其它出库单.grf", {{"仓库：", "fstockid1Name"}}},
        {9, "仓库调拨单", "仓库调拨单.grf", {{"调出仓库：", "fstockid1Name"}, {"调入仓库：", "fstockid2Name"}}},
    };
    return table;
}

// Null for a kind that has no row. bill() goes on without one, while billFileName() answers with
// an empty name.
const BillRow* billRow(int kind)
{
    for (const BillRow& s : billRows())
        if (s.kind == kind)
            return &s;
    return nullptr;
}

// A 收款单 or 付款单: the shop's lines and the head as parameters, the bills it is set against in
// the grid, what is left on account and the signers below.
Template paymentSheet(bool receipt)
{
    Template t = frame(receipt ? QStringLiteral("收款单") : QStringLiteral("付款单"), false);
    const int body = t.page.bodyRect().width();
    // The lines go down from here by 350: shop at 650, number and date at 1000, partner and
    // account at 1350, amount at 1700, note at 2050.
    shopLine(t, kLineTop);
    using Pair = std::pair<const char*, const char*>;
    const auto pairLine = [&t](int top, Pair left, Pair right) {
        headerLine(t, 2, top, [&](int i, QRect r) {
            const Pair& p = i == 0 ? left : right;
            return parameterBox(QString::fromUtf8(p.first), QString::fromLatin1(p.second), r);
        });
    };
    int top = kLineTop + kLineStep;
    pairLine(top, {"编号：", "billNo"}, {"日期：", "dateText"});
    top += kLineStep;
    pairLine(top, {receipt ? "客户：" : "供应商：", "partnerText"}, {"结算账户：", "accountName"});
    top += kLineStep;
    Band& header = t.band(BandKind::ReportHeader);
    // Added by hand because the widths differ, a third for the figures and the rest for the
    // capitals. That does not raise the header's height; the note line below, placed through
    // headerLine(), does, to 2400.
    header.boxes.push_back(parameterBox(receipt ? QStringLiteral("收款金额：") : QStringLiteral("付款金额："), QStringLiteral("amountText"),
                                        QRect(0, top, body / 3, kLineHeight)));
    header.boxes.push_back(parameterBox(QStringLiteral("人民币大写："), QStringLiteral("amountInWords"),
                                        QRect(body / 3, top, body - body / 3, kLineHeight)));
    top += kLineStep;
    headerLine(t, 1, top, [](int, QRect r) { return parameterBox(QStringLiteral("备注："), QStringLiteral("note"), r); });

    struct Col { const char* title; const char* field; double weight; };
    // "#row" stands for the line number and is not among the fields declared below; f1 to f3 are
    // those the rows must carry.
    static const Col cols[] = {{"行号", "#row", 0.5}, {"核销单据编号", "f1", 1.6}, {"单据日期", "f2", 1.2}, {"本次核销金额", "f3", 1.2}};
    std::vector<double> weights;
    for (const Col& c : cols) {
        const QString title = QString::fromUtf8(c.title);
        const QString field = QString::fromLatin1(c.field);
        // f3 is the one amount here: right-aligned, printed to the cent and summed at the foot.
        GridColumn column = field == QLatin1String("f3") ? numericColumn(title, field, true) : textColumn(title, field);
        column.sum = field == QLatin1String("f3");
        if (field == QLatin1String("#row"))
            column.align = Qt::AlignHCenter;
        t.grid.columns.push_back(column);
        weights.push_back(c.weight);
    }
    spreadWidths(t.grid.columns, weights, body);
    t.fields = {{QStringLiteral("f1"), FieldType::Text}, {QStringLiteral("f2"), FieldType::Text}, {QStringLiteral("f3"), FieldType::Float}};

    Band& footer = t.band(BandKind::ReportFooter);
    footer.boxes.push_back(parameterBox(QStringLiteral("已核销："), QStringLiteral("settledText"), QRect(0, 60, body / 2, kLineHeight)));
    // The width is the body less its left half, so an odd body loses no twip at the right edge.
    footer.boxes.push_back(parameterBox(receipt ? QStringLiteral("预收款（未核销）：") : QStringLiteral("预付款（未核销）："),
                                        QStringLiteral("onAccountText"), QRect(body / 2, 60, body - body / 2, kLineHeight)));
    const int signTop = 60 + kLineStep;
    footer.boxes.push_back(parameterBox(QStringLiteral("制单："), QStringLiteral("makerName"), QRect(0, signTop, body / 2, kLineHeight)));
    footer.boxes.push_back(
        parameterBox(QStringLiteral("审核："), QStringLiteral("checkerName"), QRect(body / 2, signTop, body - body / 2, kLineHeight)));
    // Signers at 60 + 350 = 410, so the height is 410 + 300 + 40 = 750.
    footer.height = signTop + kLineHeight + 40;
    declareParameters(t, {"billNo", "dateText", "partnerText", "accountName", "amountText", "amountInWords", "note", "settledText",
                          "onAccountText", "makerName", "checkerName"});
    return t;
}

} // namespace

Template DefaultTemplates::report(int id)
{
    // Label ids are asked for first, then the two payment sheets, then the table; an id known to
    // none of them gives a default Template.
    if (std::optional<Template> label = LabelTemplates::forId(id))
        return *label;
    if (id == ReceiptSheetId || id == PaymentSheetId)
        return paymentSheet(id == ReceiptSheetId);
    const ReportRow* entry = reportRow(id);
    return entry ? report(id, entry->columns) : Template();
}

// The caller's columns take the place of the table's, with the same marks for group, numeric and
// left-out columns. Title, header lines, money format and signature still come from the table row.
Template DefaultTemplates::report(int id, const QStringList& columns)
{
    const ReportRow* entry = reportRow(id);
    if (!entry)
        return Template();
    Template t = frame(entry->title, entry->landscape);
    const int body = t.page.bodyRect().width();
    // The windows fill header controls 2.. in order: the shop's line comes after them.
    const int top = entry->shopLines ? kLineTop + kLineStep : kLineTop;
    headerLine(t, int(entry->header.size()), top, [&](int i, QRect r) { return textBox(entry->header[i], r); });
    if (entry->shopLines)
        shopLine(t, kLineTop);

    std::vector<double> weights;
    for (int i = 0; i < columns.size(); ++i) {
        QString title = columns[i];
        // The star is taken off first, then the group, then "=" is looked for in what is left. As
        // the ninth column, 入库/数量* becomes the title 数量 in the group 入库, numeric, with the field
        // f9.
        const bool numeric = title.endsWith(QLatin1Char('*'));
        if (numeric)
            title.chop(1);
        QString group;
        if (const int slash = int(title.indexOf(QLatin1Char('/'))); slash >= 0) {
            group = title.left(slash);
            title = title.mid(slash + 1);
        }
        // Counted from the place in the list, left-out columns included. In report 74 单据内码 is f1
        // and has no column, and the first column printed, 日期, is f2.
        const QString field = QStringLiteral("f%1").arg(i + 1);
        if (title.startsWith(QLatin1Char('='))) {
            // The field is declared but gets neither column nor weight, so the columns and weights
            // given to spreadWidths() still match one to one.
            t.fields.push_back({field, FieldType::Text});
            continue;
        }
        GridColumn c = numeric ? numericColumn(title, field, entry->amounts) : textColumn(title, field);
        c.group = group;
        t.grid.columns.push_back(c);
        t.fields.push_back({field, numeric ? FieldType::Float : FieldType::Text});
        weights.push_back(weightOf(title, numeric));
    }
    spreadWidths(t.grid.columns, weights, body);

    for (const char* p : {"beginDateText", "endDateText", "itemRangeText", "partnerRangeText", "userName"})
        t.parameters.push_back({QString::fromLatin1(p), {}});
    Band& footer = t.band(BandKind::ReportFooter);
    footer.height = 400;
    footer.boxes.push_back(systemBox(QStringLiteral("date"), QRect(0, 60, body / 2, kLineHeight), QStringLiteral("打印日期：")));
    footer.boxes.push_back(textBox(QStringLiteral("制表人："), QRect(body / 2, 60, body - body / 2, kLineHeight)));
    if (!entry->signature.isEmpty()) {
        // 60 + 700 = 760, one line step free below the print date. The label is 2600 wide from the
        // middle and the line runs from its end to the right edge.
        const int top = 60 + 2 * kLineStep;
        footer.boxes.push_back(textBox(entry->signature, QRect(body / 2, top, 2600, kLineHeight)));
        Box line;
        line.kind = BoxKind::Line;
        line.geom = QRect(body / 2 + 2600, top + kLineHeight, body / 2 - 2600, 0);
        footer.boxes.push_back(line);
        // Replaces the 400 set above: 760 + 700 = 1460, with room below the line.
        footer.height = top + 2 * kLineStep;
    }
    return t;
}

Template DefaultTemplates::bill(int kind)
{
    const BillRow* entry = billRow(kind);
    // A kind without a row still gets a page: no title, no partner line, and the cost columns.
    Template t = frame(entry ? QString::fromUtf8(entry->title) : QString(), false);
    const int body = t.page.bodyRect().width();
    const bool sale = entry && entry->sale;
    // `top` walks down the header, and a block that is left out takes no room. A delivery note
    // puts number and date at 1000, partners at 1350, the customer at 1700 and the note at 2050;
    // other bills with partners have 650, 1000 and 1350.
    int top = kLineTop;
    if (sale) {
        shopLine(t, top);
        top += kLineStep;
    }
    headerLine(t, 2, top, [](int i, QRect r) {
        return i == 0 ? fieldBox(QStringLiteral("编号："), QStringLiteral("fbillno"), r)
                      : fieldBox(QStringLiteral("日期："), QStringLiteral("fdate"), r, QStringLiteral("yyyy-MM-dd"));
    });
    // Assigns the whole list, so it has to come before anything else is added to the fields.
    t.fields = {{QStringLiteral("fbillno"), FieldType::Text}, {QStringLiteral("fdate"), FieldType::DateTime}};
    top += kLineStep;
    // The test of `entry` also keeps the code below from reading a missing row.
    if (entry && !entry->partners.empty()) {
        headerLine(t, int(entry->partners.size()), top, [&](int i, QRect r) {
            const auto& [label, field] = entry->partners[size_t(i)];
            return fieldBox(QString::fromUtf8(label), QString::fromLatin1(field), r);
        });
        top += kLineStep;
    }
    if (sale) {
        headerLine(t, 2, top, [](int i, QRect r) {
            return i == 0 ? parameterBox(QStringLiteral("客户地址："), QStringLiteral("customerAddress"), r)
                          : parameterBox(QStringLiteral("客户电话："), QStringLiteral("customerPhone"), r);
        });
        top += kLineStep;
    }
    headerLine(t, 1, top, [](int, QRect r) { return fieldBox(QStringLiteral("备注："), QStringLiteral("fnote"), r); });

    // Widths fit the longest goods texts of the demonstration set (规格型号 "PCB-A01 100x80mm").
    // Quantities, prices and amounts print with the two decimals of the shipped bill layouts.
    // A delivery note prints the selling price and amount in place of the cost.
    struct Col { const char* title; const char* field; bool numeric; bool sum; double weight; };
    static const Col goods[] = {{"行号", "#row", false, false, 0.5},         {"货品代码", "fitemIdNumber", false, false, 1.0},
                                {"货品名称", "fItemIdname", false, false, 1.6}, {"规格型号", "fmodel", false, false, 1.8},
                                {"单位", "fUnit", false, false, 0.6},          {"批号", "fbatchno", false, false, 1.0},
                                {"数量", "fqty", true, true, 1.0}};
    static const Col cost[] = {{"单价", "fPrice", true, false, 0.9}, {"金额", "famount", true, true, 1.1}};
    static const Col selling[] = {{"销售单价", "fSalePrice", true, false, 0.9}, {"销售金额", "famountTax", true, true, 1.1}};
    // Seven goods columns, then two for the price. The choice between `selling` and `cost` works
    // because both arrays have the same length; an extra entry in one of them would not compile.
    std::vector<Col> cols(std::begin(goods), std::end(goods));
    cols.insert(cols.end(), std::begin(sale ? selling : cost), std::end(sale ? selling : cost));
    std::vector<double> weights;
    for (const Col& c : cols) {
        const QString title = QString::fromUtf8(c.title);
        const QString field = QString::fromLatin1(c.field);
        GridColumn column = c.numeric ? numericColumn(title, field) : textColumn(title, field);
        // numericColumn() would print 数量 and the prices with optional decimals, so the format is
        // set again here.
        if (c.numeric)
            column.format = QStringLiteral("#,###0.00");
        column.sum = c.sum;
        if (field == QLatin1String("#row"))
            column.align = Qt::AlignHCenter;
        t.grid.columns.push_back(column);
        weights.push_back(c.weight);
    }
    spreadWidths(t.grid.columns, weights, body);

    Band& footer = t.band(BandKind::ReportFooter);
    const int signTop = sale ? addDeliveryFooter(t) : 60;
    // 60 + 300 + 40 = 400 for a plain bill; on a delivery note the signers start at 1460 and the
    // height is 1800.
    footer.height = signTop + kLineHeight + 40;
    static const std::pair<const char*, const char*> signers[] = {
        {"制单：", "foperatorName"}, {"审核：", "fcheckerName"}, {"状态：", "fStatusname"}};
    // Three equal shares of the body, each starting at body * i / 3.
    for (int i = 0; i < 3; ++i)
        footer.boxes.push_back(fieldBox(QString::fromUtf8(signers[i].first), QString::fromLatin1(signers[i].second),
                                        QRect(body * i / 3, signTop, body / 3, kLineHeight)));
    // The numeric columns are listed as Float before declareUsedFields() runs; the text fields of
    // the columns and boxes above are left to that call.
    for (const Col& c : cols)
        if (c.numeric)
            t.fields.push_back({QString::fromLatin1(c.field), FieldType::Float});
    t.declareUsedFields();
    if (sale) {
        declareParameters(t, {"shopAddress", "shopPhone", "customerAddress", "customerPhone", "totalAmount", "amountInWords"});
        // Has to come last among the header changes, because it moves down the boxes that are
        // there: one added later would stand 450 too high.
        t = withShopName(t);
    }
    return t;
}

// Works on the copy passed in and returns it. Calling it again changes nothing, as a header with a
// box bound to shopName is returned as it came; a name typed as fixed text does not count as one.
Template DefaultTemplates::withShopName(Template t)
{
    Band& header = t.band(BandKind::ReportHeader);
    const QString shop = QStringLiteral("shopName");
    const bool printed = std::any_of(header.boxes.begin(), header.boxes.end(), [&shop](const Box& b) {
        return b.kind == BoxKind::Parameter && b.source.compare(shop, Qt::CaseInsensitive) == 0;
    });
    if (printed)
        return t;
    // Every box and the height move by the same 450, so the header keeps its spacing: a delivery
    // note's 2400 becomes 2850.
    for (Box& b : header.boxes)
        b.geom.translate(0, kShopLine);
    header.height += kShopLine;
    // 400 high in the 450 made free, which leaves 50 above the title.
    Box name = parameterBox(QString(), shop, QRect(0, 0, t.page.bodyRect().width(), kShopLine - 50));
    name.font.size = 14;
    name.font.bold = true;
    name.align = Qt::AlignCenter;
    header.boxes.push_back(name);
    declareParameters(t, {"shopName"});
    return t;
}

Template DefaultTemplates::countSheet()
{
    Template t = frame(QStringLiteral("盘点表"), false);
    const int body = t.page.bodyRect().width();
    headerLine(t, 2, kLineTop, [](int i, QRect r) {
        return i == 0 ? parameterBox(QStringLiteral("仓库："), QStringLiteral("warehouseText"), r)
                      : parameterBox(QStringLiteral("账存日期："), QStringLiteral("dateText"), r);
    });
    declareParameters(t, {"warehouseText", "dateText"});
    struct Col { const char* title; const char* field; bool numeric; double weight; };
    // 实盘数量 is a text column although it is headed as a quantity, so it gets no number format; the
    // one numeric column is f5, the quantity on the books.
    static const Col cols[] = {{"行号", "#row", false, 0.5},     {"货品代码", "f1", false, 1.0}, {"货品名称", "f2", false, 1.6},
                               {"规格型号", "f3", false, 1.4}, {"单位", "f4", false, 0.6},     {"账存数量", "f5", true, 1.0},
                               {"实盘数量", "f6", false, 1.0}, {"备注", "f7", false, 1.2}};
    std::vector<double> weights;
    for (const Col& c : cols) {
        const QString title = QString::fromUtf8(c.title);
        GridColumn column = c.numeric ? numericColumn(title, QString::fromLatin1(c.field)) : textColumn(title, QString::fromLatin1(c.field));
        // numericColumn() blanks a zero, but on a count sheet a book quantity of 0 has to show.
        column.zeroBlank = false;
        if (column.field == QLatin1String("#row"))
            column.align = Qt::AlignHCenter;
        t.grid.columns.push_back(column);
        weights.push_back(c.weight);
    }
    spreadWidths(t.grid.columns, weights, body);
    t.grid.rowHeight = 400;   // room to write a count in
    // f5 is listed as Float first; the other fields of the columns are left to
    // declareUsedFields().
    t.fields.push_back({QStringLiteral("f5"), FieldType::Float});
    t.declareUsedFields();
    Band& footer = t.band(BandKind::ReportFooter);
    // 700 high with the boxes from 350 to 650, so one free line step stands between the grid and
    // the names.
    footer.height = 2 * kLineStep;
    footer.boxes.push_back(textBox(QStringLiteral("盘点人："), QRect(0, kLineStep, body / 3, kLineHeight)));
    footer.boxes.push_back(textBox(QStringLiteral("复核人："), QRect(body / 3, kLineStep, body / 3, kLineHeight)));
    // Two boxes of a third each, and the last takes what remains of the body, rounding included.
    footer.boxes.push_back(systemBox(QStringLiteral("date"), QRect(2 * body / 3, kLineStep, body - 2 * body / 3, kLineHeight),
                                     QStringLiteral("打印日期：")));
    return t;
}

Template DefaultTemplates::userReport()
{
    Template t = frame(QStringLiteral("自定义报表"), true);
    // 520 + 130 = 650 in place of the 1000 from frame(), because no header line follows the title.
    t.band(BandKind::ReportHeader).height = kTitleHeight + 130;
    // The column list stays empty here; with this flag the grid does not depend on columns set in
    // the template.
    t.grid.autoColumns = true;
    const int body = t.page.bodyRect().width();
    Band& footer = t.band(BandKind::ReportFooter);
    footer.height = 400;
    footer.boxes.push_back(systemBox(QStringLiteral("date"), QRect(0, 60, body, kLineHeight), QStringLiteral("打印日期：")));
    return t;
}

// In the order of the table, 1, 3, 5, 2, 4, 7, 8, 9, which is not ascending; a caller that needs
// them sorted must sort them.
QList<int> DefaultTemplates::billKinds()
{
    QList<int> out;
    for (const BillRow& s : billRows())
        out << s.kind;
    return out;
}

// Leaves out the rows marked as not shipped, 61 and 140 to 147, which report() still builds when
// asked by id. Labels and the payment sheets are not rows of this table and so are not listed
// either.
QList<int> DefaultTemplates::reportIds()
{
    QList<int> out;
    for (const ReportRow& s : reportRows())
        if (s.shipped)
            out << s.id;
    return out;
}

QString DefaultTemplates::billFileName(int kind)
{
    const BillRow* entry = billRow(kind);
    return entry ? QString::fromUtf8(entry->file) : QString();
}

// The id is part of the name because titles repeat: 60 gives 即时库存(60).grf and 61 gives
// 即时库存(61).grf. An id outside the table gives an empty name.
QString DefaultTemplates::reportFileName(int id)
{
    const ReportRow* entry = reportRow(id);
    return entry ? QStringLiteral("%1(%2).grf").arg(entry->title).arg(id) : QString();
}

QString DefaultTemplates::userReportFileName()
{
    return QStringLiteral("自定义报表.grf");
}

} // namespace rk
