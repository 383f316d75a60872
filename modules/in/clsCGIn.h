#pragma once

#include "common/interfaces/IclsCGIn.h"

// The inbound library's public class: creating it refreshes the module from the session, each
// entry member opens the bill editor or the bill query and returns when it closes.
class clsCGIn : public IclsCGIn {
public:
    clsCGIn();

    bool newInfo(const QString& strSerialNo) override;
    bool findInfo(const QString& strSerialNo) override;
    bool downFromOrder(const QString& strInterIds) override;
    bool findInfo1(const QString& strSerialNo, const QString& strSql) override;
    QString findInfo2(const QString& strSql) override;

    void setBillName(const QString& value) override { m_billName = value; }
    QString billName() const override { return m_billName; }
    void setStrAppPath(const QString& value) override { m_strAppPath = value; }
    QString strAppPath() const override { return m_strAppPath; }
    void setReturnString1(const QString& value) override { m_returnString1 = value; }
    QString ReturnString1() const override { return m_returnString1; }
    void setReturnString(const QString& value) override { m_returnString = value; }
    QString ReturnString() const override { return m_returnString; }
    void setUserRight(const QString& value) override { m_userRight = value; }
    QString UserRight() const override { return m_userRight; }

private:
    void prepareEditor();
    void select(int selectionMode, const QString& strSql);

    QString m_billName;
    QString m_strAppPath;
    QString m_returnString1;
    QString m_returnString;
    QString m_userRight;
};
