#include "basedata/ClassSetup.h"
#include "basedata/FieldRules.h"
#include "basedata/Refusal.h"
#include "tests/support/AccountSetFixture.h"

using basedata::ClassField;
using basedata::FieldRules;
using basedata::ItemClass;

namespace {

struct RuleCase {
    int classId;          // 0: the operator's own class the fixture adds
    const char* field;    // caption of the field
    const char* typed;
    const char* stored;   // "column=value|..." with <null> for no value, or the refusal
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.field << " \"" << c.typed << '"'; }

class basedataFieldRules : public testing_support::AccountSetFixture, public ::testing::WithParamInterface<RuleCase> {
protected:
    // What the rules store for `typed` in the field captioned `caption`, or why they refuse it.
    QString stored(const ItemClass& itemClass, const QString& caption, const QString& typed)
    {
        FieldRules rules(db(), itemClass);
        for (const ClassField& field : ClassField::ofClass(db(), itemClass)) {
            if (field.caption != caption)
                continue;
            try {
                QStringList out;
                for (const FieldRules::ColumnValue& v : rules.values(field, typed))
                    out << v.column + QLatin1Char('=') + (v.value.isNull() ? QStringLiteral("<null>") : v.value.toString());
                return out.join(QLatin1Char('|'));
            } catch (const basedata::Refusal& refused) {
                EXPECT_EQ(refused.field(), field.fieldName) << "the refusal names its box";
                return refused.message();
            }
        }
        return QStringLiteral("<no field %1>").arg(caption);
    }
};

TEST_P(basedataFieldRules, StoreWhatAnEmptyBoxMeansAndRefuseWhatMakesNoSense)
{
    const RuleCase c = GetParam();
    int classId = c.classId;
    if (classId == 0) {
        basedata::ClassSetup setup(db());
        classId = setup.addClass(QStringLiteral("设备"), QStringLiteral("0"));
        setup.addField(classId, QStringLiteral("功率"), ClassField::Kind::Number, 0, false);
        setup.addField(classId, QStringLiteral("购入日期"), ClassField::Kind::Date, 0, false);
    }
    EXPECT_EQ(stored(*ItemClass::load(db(), classId), QString::fromUtf8(c.field), QString::fromUtf8(c.typed)),
              QString::fromUtf8(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Cases, basedataFieldRules, ::testing::Values(
    // An empty limit or price is no value: 0 would be a limit every stock exceeds.
    RuleCase{3, "最低库存", "", "fMinQty=<null>"},
    RuleCase{3, "最高库存", "  ", "fMaxQty=<null>"},
    RuleCase{3, "采购单价", "", "fInPrice=<null>"},
    RuleCase{3, "最高库存", "0", "fMaxQty=0"},
    RuleCase{3, "最高库存", "-0", "fMaxQty=0"},
    RuleCase{3, "最低库存", "-5", "最低库存输入不正确：不能是负数，请输入 0 或更大的数。"},
    RuleCase{3, "销售单价", "－0.01", "销售单价输入不正确：不能是负数，请输入 0 或更大的数。"},
    RuleCase{3, "采购单价", "1e308", "采购单价输入不正确：“1e308”不是数字，请输入数字（如 12 或 3.5）。"},
    RuleCase{3, "采购单价", "99999999.99", "fInPrice=99999999.99"},
    RuleCase{3, "采购单价", "100000000", "采购单价输入不正确：不能大于 99999999.99。"},
    RuleCase{3, "最高库存", "1,000", "最高库存输入不正确：“1,000”不是数字，请输入数字（如 12 或 3.5）。"},
    RuleCase{3, "最高库存", "十", "最高库存输入不正确：“十”不是数字，请输入数字（如 12 或 3.5）。"},
    RuleCase{3, "销售单价", "１２．５", "fOutPrice=12.5"},
    // A good's unit is one of the units, and its id goes along.
    RuleCase{3, "计量单位", "箱", "funit=箱|funitid=5"},
    RuleCase{3, "计量单位", " 千克 ", "funit=千克|funitid=7"},
    RuleCase{3, "计量单位", "", "funit=|funitid=<null>"},
    RuleCase{3, "计量单位", "箱子", "计量单位输入不正确：没有“箱子”这个计量单位，请输入已有的计量单位，或先在 基础资料 → 其它资料 的“计量单位”里增加它。"},
    RuleCase{3, "规格型号", " M3 ", "fmodel=M3"},
    RuleCase{3, "规格型号", "", "fmodel="},
    // The factor takes no NULL: empty keeps its default; it is above 0.
    RuleCase{7, "换算率", "", ""},
    RuleCase{7, "换算率", "0", "换算率输入不正确：必须大于 0。"},
    RuleCase{7, "换算率", "1000", "fxs=1000"},
    RuleCase{9, "部门", "", "fdeptid=0"},
    RuleCase{9, "部门", "54", "fdeptid=54"},
    RuleCase{1, "电话", "", "fPhone="},
    // The operator's own fields: any sign, dates as 年-月-日.
    RuleCase{0, "功率", "-7.5", "fSelf3=-7.5"},
    RuleCase{0, "功率", "", "fSelf3=<null>"},
    RuleCase{0, "功率", "1234567890123456", "功率输入不正确：数字位数太多，最多 15 位有效数字。"},
    RuleCase{0, "购入日期", "２０２４－０２－２９", "fSelf4=2024-02-29"},
    RuleCase{0, "购入日期", "", "fSelf4=1900-01-01"},
    RuleCase{0, "购入日期", "2023-02-29", "购入日期输入不正确：“2023-02-29”不是有效的日期，请按 年-月-日 输入，如 2024-03-15。"},
    RuleCase{0, "购入日期", "2024/3/15", "购入日期输入不正确：“2024/3/15”不是有效的日期，请按 年-月-日 输入，如 2024-03-15。"}));

} // namespace
