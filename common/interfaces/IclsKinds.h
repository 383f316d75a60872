#pragma once

#include "common/interfaces/IclsCGIn.h"

#include <QString>

// The public class of the library that issues the bill kinds a set keeps only with
// 启用多仓库与全部单据 (library PelvanKinds): 完工入库单, 销售出库单, 其它入库单, 其它出库单 and
// 仓库调拨单. The main window names the kind, then calls an entry member.
class IclsKinds : public component::Component {
public:
    static constexpr const char* ClassId = "PelvanKinds.clsKinds";
    static constexpr const char* NewInfoCode = "PELVAN-KINDS-NEWINFO-9D2B";
    static constexpr const char* FindInfoCode = IclsCGIn::FindInfoCode;

    // One of the kinds above; any other leaves the entry members doing nothing.
    virtual void setKind(int kind) = 0;
    virtual bool newInfo(const QString& strSerialNo) = 0;
    virtual bool findInfo(const QString& strSerialNo) = 0;
};
