#pragma once

#include "common/interfaces/IclsPD.h"

// The stock-count library's public class: creating it refreshes the module from the session;
// each entry member opens the bill editor or the bill query and returns when it closes.
class clsPD : public IclsPD {
public:
    clsPD();

    bool newInfo(const QString& strSerialNo) override;
    bool findInfo(const QString& strSerialNo) override;
    // The journal for choosing: 追加 hands back the distinct bill ids in ReturnString.
    bool findInfo1(const QString& strSerialNo, const QString& strSql);

    // Kept for the caller only; the module's own bill name and folder come from the session.
    void setBillName(const QString& value) { m_billName = value; }
    QString billName() const { return m_billName; }
    void setStrAppPath(const QString& value) override { m_strAppPath = value; }
    QString strAppPath() const { return m_strAppPath; }
    void setReturnString1(const QString& value) { m_returnString1 = value; }
    QString ReturnString1() const { return m_returnString1; }
    void setReturnString(const QString& value) { m_returnString = value; }
    QString ReturnString() const { return m_returnString; }
    void setUserRight(const QString& value) { m_userRight = value; }
    QString UserRight() const { return m_userRight; }

private:
    QString m_billName;
    QString m_strAppPath;
    QString m_returnString1;
    QString m_returnString;
    QString m_userRight;
};
