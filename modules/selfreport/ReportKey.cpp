/*
 * Turns the catalogue's numeric codes into the words shown to the operator.
 */
#include "modules/selfreport/ReportKey.h"

QString ReportKey::sourceText(std::optional<int> source)
{
    // NULL becomes -1, which no Source value has, and so ends in the default.
    switch (source.value_or(-1)) {
    case Typed: return QStringLiteral("手工录入");
    case AccountingItem: return QStringLiteral("核算项目");
    case BasicData: return QStringLiteral("基础资料");
    default: return QString();
    }
}

QString ReportKey::typeText(std::optional<int> type, bool listWording)
{
    switch (type.value_or(-1)) {
    case Number: return QStringLiteral("数字型");
    case Text: return listWording ? QStringLiteral("字符型") : QStringLiteral("字符串");
    case Date: return QStringLiteral("日期型");
    default: return QString();
    }
}

QString ReportKey::classText() const
{
    // Typed and NULL sources show no class, even when className is filled.
    if (ftypeid.value_or(Typed) == Typed)
        return QString();
    // Class 客户 with code 1 gives 客户代码, with 2 客户名称, otherwise 客户.
    switch (fNumberName.value_or(0)) {
    case Code: return className + QStringLiteral("代码");
    case Name: return className + QStringLiteral("名称");
    default: return className;
    }
}
