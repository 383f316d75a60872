#pragma once

#include "platform/component/Component.h"

#include <QString>

// The inbound module's public class (library PelvanIn), as the main window calls it.
class IclsCGIn : public component::Component {
public:
    static constexpr const char* ClassId = "PelvanIn.clsCGIn";
    static constexpr const char* NewInfoCode = "PELVAN-IN-NEWINFO-7D31";
    // Shared by findInfo, findInfo1 and the stock-count module's findInfo.
    static constexpr const char* FindInfoCode = "PELVAN-BILL-FINDINFO-2A94";

    // A new inbound bill in the bill editor; returns when the editor closes.
    virtual bool newInfo(const QString& strSerialNo) = 0;
    // The inbound bill query and journal; returns when they close.
    virtual bool findInfo(const QString& strSerialNo) = 0;

    // The rest of the class, for the outbound module's push-down and other callers.
    virtual void setBillName(const QString& value) = 0;
    virtual QString billName() const = 0;
    virtual void setStrAppPath(const QString& value) = 0;
    virtual QString strAppPath() const = 0;
    virtual void setReturnString1(const QString& value) = 0;
    virtual QString ReturnString1() const = 0;
    virtual void setReturnString(const QString& value) = 0;
    virtual QString ReturnString() const = 0;
    virtual void setUserRight(const QString& value) = 0;
    virtual QString UserRight() const = 0;
    // Opens the editor on a new bill without waiting for it; `strInterIds` has no effect.
    virtual bool downFromOrder(const QString& strInterIds) = 0;
    // The journal for choosing: 追加 hands back the distinct bill ids in ReturnString.
    virtual bool findInfo1(const QString& strSerialNo, const QString& strSql) = 0;
    // The journal for choosing: 下推 hands back the bill id and the line id of every ticked
    // line in ReturnString and ReturnString1. Always returns "".
    virtual QString findInfo2(const QString& strSql) = 0;
};
