#include "platform/report/Fonts.h"

namespace rk {

void installFontSubstitutes()
{
    static const bool done = [] {
        const QString serif = QStringLiteral("Noto Serif CJK SC");
        const QString sans = QStringLiteral("Noto Sans CJK SC");
        for (const char* name : {"宋体", "新宋体", "楷体_GB2312", "楷体", "仿宋_GB2312", "SimSun", "NSimSun"})
            QFont::insertSubstitutions(QString::fromUtf8(name), {serif, sans});
        for (const char* name : {"黑体", "SimHei", "微软雅黑", "Microsoft YaHei"})
            QFont::insertSubstitutions(QString::fromUtf8(name), {sans, serif});
        return true;
    }();
    Q_UNUSED(done);
}

QFont twipFont(const FontDef& resolved)
{
    installFontSubstitutes();
    QFont f(resolved.family.value_or(QStringLiteral("宋体")));
    f.setPixelSize(qMax(1, qRound(resolved.size.value_or(9) * 20)));
    f.setBold(resolved.bold.value_or(false));
    f.setItalic(resolved.italic.value_or(false));
    f.setUnderline(resolved.underline.value_or(false));
    f.setHintingPreference(QFont::PreferNoHinting);
    // Shaping would swap in glyphs the CJK fonts reach only through substitution (their
    // proportional digits), which a PDF then cannot map back to text.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

} // namespace rk
