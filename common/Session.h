#pragma once

#include "platform/db/ConnectionString.h"

#include <QString>

// The logged-in session: who works on which account set with which options. The main program
// builds it at log-in and publishes it in-process; every module library reads it from here
// when its class is created. Rights and the administrator flag exist only here, never in a
// file the user can edit.
struct Session {
    static constexpr const char* ProgramDataVersion = "5.0";
    static constexpr const char* ProgramEditionCode = "QV50-STD";

    db::ConnectionString connection;   // DBConnectionString; its file path is gStockFile
    QString msgTitle = QStringLiteral("Pelvan 库存管理");
    QString gAppPath;
    QString gSeekItem = QStringLiteral("fNumber");

    QString gLoginUserId;
    QString gLoginUserName;
    int gUserType = 0;                 // 1 = administrator
    QString rights;                    // ",A01,A20," for an operator who is not an administrator

    int intZeroNumber = 2;             // quantity decimals
    int intPriceNumber = 0;            // price decimals
    QString gItemAllName = QStringLiteral("货品");
    double fTax1 = 17;
    QString gColor1;
    QString gColor2;
    int gIsAddDelNumber = 0;
    int gIsUpdateBillNo = 0;
    int gIsInit = 0;
    int gFPrice1 = 0;
    int gFPrice4 = 0;
    int gYXFKC = 0;                    // 1 = stock may not go below zero
    int gIsUpdateInPrice = 0;
    int gIsCloseStock = 0;
    int gStartYear = 0;
    int gStartPeriod = 0;
    int gCurrentYear = 0;
    int gCurrentPeriod = 0;
    qint64 gDefaultStockId = 0;        // row 47: the default warehouse; 0 keeps only the modules' kinds
    QString gAccountSetName;
    QString gSetDataVersion = QStringLiteral("0");
    QString gSetEditionCode;

    bool isAdmin() const { return gUserType == 1; }
    // 启用多仓库与全部单据: every bill kind, and stock kept per warehouse.
    bool allKinds() const { return gDefaultStockId != 0; }
    // Whether the operator sees what goods cost: unit costs, cost amounts and the gross profit
    // worked out from them, in windows, journals, reports, exports and prints alike. A set that
    // keeps all its bill kinds gives it by the right E04 (查看成本); without them everyone does.
    bool seesCost() const;
    // The right that gives it, by its number.
    static constexpr const char* kCostRight = "E04";
    QString stockFile() const { return connection.filePath; }
    int loginUserId() const { return gLoginUserId.toInt(); }
    // The main window's status text: who works, and in which period ("操作员：张三　2024年第5期").
    QString operatorAndPeriod() const;
};

// The session in force in this process.
const Session& session();
// Replaces the session in force (a successful log-in, or the options dialog saving new values).
void publishSession(const Session& next);
