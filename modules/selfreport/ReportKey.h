#pragma once

#include <QString>
#include <optional>

// One row of the report-key catalogue tblReportKey. A report uses a key only by containing
// its text; a NULL code stays unset.
struct ReportKey {
    enum Source { Typed = 0, AccountingItem = 1, BasicData = 2 };
    enum ValueType { Number = 1, Text = 3, Date = 6 };
    enum Take { Code = 1, Name = 2 };

    qint64 noid = 0;
    QString fkey;
    QString fkeyName;
    std::optional<int> ftypeid;
    std::optional<int> fitemclassid;
    std::optional<int> fFieldType;
    std::optional<int> fNumberName;
    QString className;   // fItemName of the key's class, when read with it

    // The texts the lists show for the codes; "" for an unknown or NULL code.
    static QString sourceText(std::optional<int> source);
    // The key list calls type 3 "字符型", the editors "字符串".
    static QString typeText(std::optional<int> type, bool listWording);
    // The key list's class column: the class name followed by 代码 or 名称.
    QString classText() const;
};
