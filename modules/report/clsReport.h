#pragma once

#include "common/interfaces/IclsReport.h"

// The report library's public class: creating it refreshes the module from the session; each
// entry member opens its report's window or query dialog.
class clsReport : public IclsReport {
public:
    clsReport();

    bool inOutDaily(const QString& strSerialNo) override;
    bool inOutDateReport(const QString& strSerialNo) override;
    bool inOutSum() override;
    bool goodsInOutSum() override;
    bool goodsBillInOutSum(const QString& strSerialNo) override;
    bool goodsNotice(const QString& strSerialNo) override;
    bool goodsNotice2() override;
    bool goodsInOutDetail(const QString& strSerialNo) override;
    bool inOutSumDate(const QString& strPath, const QString& strSerialNo) override;
    bool goodsDetailByItem(const QString& strSerialNo) override;
    bool report1(const QString& strSerialNo) override;
    bool report3(const QString& strSerialNo) override;
    bool report5(const QString& strSerialNo) override;
    bool report7(const QString& strSerialNo) override;
    bool report9(const QString& strSerialNo) override;
};
