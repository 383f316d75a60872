#pragma once

#include <QString>

// One head field of a bill kind's layout (a tblBillInfo row).
struct HeaderField {
    int index = 0;           // 1-based among the lookup fields or among the text fields
    int classId = 0;         // not 0: a lookup field of that item class
    QString caption;
    int left = 0;            // twips
    int top = 0;
    int width = 0;
    bool visible = false;    // only fisvisible 1 shows the field
    int tabIndex = 0;
    QString fieldName;       // icstockbill column; empty: not saved
    QString classText;       // the descriptor's parts as stored; NULL gives ""
    QString linkKindText;
    QString canNullText;

    bool isLookup() const { return classId != 0; }
    bool required() const { return canNullText == QLatin1String("0"); }
    // Caption less its last character, as messages name the field ("供应商：" -> "供应商").
    QString shortCaption() const { return caption.left(caption.size() - 1); }
    // The parts field name, class, link kind and may-be-empty flag joined by "&*&".
    QString descriptor() const
    {
        const QString sep = QStringLiteral("&*&");
        return fieldName + sep + classText + sep + linkKindText + sep + canNullText;
    }
};
