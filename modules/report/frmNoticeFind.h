#pragma once

#include <QDialog>

class CodeBox;
class QCheckBox;
class frmNoticeResult;

// The query dialog of the stock-level comparison: goods codes, 按批次查询 and 只显示不足与超出物料,
// both options kept in the settings file.
class frmNoticeFind : public QDialog {
    Q_OBJECT
public:
    explicit frmNoticeFind(frmNoticeResult& result);
    ~frmNoticeFind() override;

    void cmdXPOK_Click();

    CodeBox* txt[2] = {};
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;

private:
    frmNoticeResult& m_result;
};
