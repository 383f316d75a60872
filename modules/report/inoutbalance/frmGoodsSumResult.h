#pragma once

#include "modules/report/inoutbalance/PlainPrintResult.h"

class frmGoodsSumFind;

// 存货收发汇总表: the older goods in/out summary window. Nothing fills its grid; 过滤 shows its
// dialog, which has no conditions.
class frmGoodsSumResult : public PlainPrintResult {
    Q_OBJECT
public:
    explicit frmGoodsSumResult(QWidget* parent = nullptr);
    ~frmGoodsSumResult() override;

    frmGoodsSumFind& findDialog() { return *m_find; }

protected:
    void filter() override;

private:
    frmGoodsSumFind* m_find;
};
