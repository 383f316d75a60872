#pragma once

#include "platform/component/Component.h"

#include <QList>
#include <QString>
#include <QVariant>

// The current-stock module's public class (library PelvanTimeStock). The main window calls
// timeStock3; the other members are there for any caller that queries the stock.
class IclsTimeStock : public component::Component {
public:
    static constexpr const char* ClassId = "PelvanTimeStock.clsTimeStock";
    static constexpr const char* TimeStock3Code = "PELVAN-TIMESTOCK-3B05";

    // One condition on the stock rows, in the words of the condition dialog: a column of the
    // current-stock query, its kind ("1" number, "2" text, "3" date), the operator in words
    // (大于, 包含, 为空 ...) and the value, which is always bound. Conditions after the first
    // are joined by 与 or 或.
    struct Condition {
        QString conjunction;
        QString column;
        QString kind;
        QString op;
        QString value;
    };

    // -1 after a push-down into the pick list during the last timeStock2, otherwise 0; empty
    // on a fresh object. Callers may also store a value of their own.
    virtual QVariant fItemId() const = 0;
    virtual void setFItemId(const QVariant& value) = 0;
    // Kept for the caller; nothing in the library reads it.
    virtual QString strIniFile() const = 0;
    virtual void setStrIniFile(const QString& value) = 0;

    // The condition query; its OK leaves the result list open after the call has returned.
    virtual bool timeStock() = 0;
    // The stock per warehouse and item that meets the conditions, in a result list offering
    // 下推 into the user's pick list; modal. `intType` is handed on and not used.
    virtual bool timeStock2(const QList<Condition>& conditions, int intType) = 0;
    // The current-stock window; returns when it closes.
    virtual bool timeStock3(const QString& strSerial) = 0;
};
