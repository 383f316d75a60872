#pragma once

#include "modules/report/ReportResultWindow.h"

#include <memory>

class CodeBox;
class QCheckBox;
class QPushButton;
class frmNoticeFind;
namespace notice { struct Query; }

// 存货存量比较表: the window with its filter bar (goods codes and the boxes 缺少, 超出, 正常)
// and the query dialog behind 过滤.
class frmNoticeResult : public ReportResultWindow {
    Q_OBJECT
public:
    explicit frmNoticeResult(QWidget* parent = nullptr);
    ~frmNoticeResult() override;

    // The filter bar's 查询.
    bool findInfo();
    // Runs a query into the grid under the report id of its kind (64 by item, 65 by batch),
    // with `tip` shown above the grid. On an error shows it and returns false.
    bool run(const notice::Query& query, const QString& tip);
    frmNoticeFind& findDialog();

    CodeBox* txt[2] = {};
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    QCheckBox* Check4 = nullptr;
    QPushButton* cmdXPOK = nullptr;
    QPushButton* cmdXPClose = nullptr;

protected:
    QStringList headerTexts() const override;
    void filter() override;

private:
    std::unique_ptr<frmNoticeFind> m_find;
};
