#pragma once

#include "platform/component/Component.h"

#include <QString>

// The report module's public class (library PelvanReport), as the main window calls it.
// Every member shows its report's window or query dialog; a result window opened from a query
// dialog stays open after the member has returned.
class IclsReport : public component::Component {
public:
    static constexpr const char* ClassId = "PelvanReport.clsReport";
    static constexpr const char* GoodsBillInOutSumCode = "PELVAN-REPORT-BILLSUM-1F70";
    static constexpr const char* GoodsNoticeCode = "PELVAN-REPORT-NOTICE-8842";
    static constexpr const char* GoodsInOutDetailCode = "PELVAN-REPORT-DETAIL-36AD";
    static constexpr const char* InOutDailyCode = "PELVAN-REPORT-DAILY-E913";
    static constexpr const char* InOutDateReportCode = "PELVAN-REPORT-DATE-4C2B";
    static constexpr const char* InOutSumDateCode = "PELVAN-REPORT-SUMDATE-07F6";
    static constexpr const char* GoodsDetailByItemCode = "PELVAN-REPORT-LEDGER-B5D1";
    // Shared by report1, report3, report5, report7 and report9.
    static constexpr const char* SummaryReportCode = "PELVAN-REPORT-SUMMARY-62E0";

    // Members without a caller code: nothing in the program calls them.
    virtual bool inOutSum() = 0;
    virtual bool goodsInOutSum() = 0;
    virtual bool goodsNotice2() = 0;

    virtual bool goodsBillInOutSum(const QString& strSerialNo) = 0;
    virtual bool goodsNotice(const QString& strSerialNo) = 0;
    virtual bool goodsInOutDetail(const QString& strSerialNo) = 0;
    virtual bool inOutDaily(const QString& strSerialNo) = 0;
    virtual bool inOutDateReport(const QString& strSerialNo) = 0;
    // strPath: the animation shown while the report is built.
    virtual bool inOutSumDate(const QString& strPath, const QString& strSerialNo) = 0;
    virtual bool goodsDetailByItem(const QString& strSerialNo) = 0;
    virtual bool report1(const QString& strSerialNo) = 0;   // supplier purchase summary
    virtual bool report3(const QString& strSerialNo) = 0;   // inbound summary
    virtual bool report5(const QString& strSerialNo) = 0;   // outbound summary
    virtual bool report7(const QString& strSerialNo) = 0;   // customer product sales summary
    virtual bool report9(const QString& strSerialNo) = 0;   // product sales summary
};
