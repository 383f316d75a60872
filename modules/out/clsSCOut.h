#pragma once

#include "common/interfaces/IclsSCOut.h"

// The outbound library's public class: creating it refreshes the module from the session, each
// entry member opens the bill editor or the bill query and returns when it closes.
class clsSCOut : public IclsSCOut {
public:
    static constexpr const char* FindInfo1Code = "PELVAN-OUT-FINDINFO1-3A07";

    clsSCOut();

    bool newInfo(const QString& strSerialNo) override;
    bool findInfo(const QString& strSerialNo) override;
    // Chooses bills for push-down; the chosen ids are left in ReturnString and ReturnString1.
    bool findInfo1(const QString& strSerialNo, const QString& strSql);

    void setReturnString1(const QString& value) { m_returnString1 = value; }
    QString ReturnString1() const { return m_returnString1; }
    void setReturnString(const QString& value) { m_returnString = value; }
    QString ReturnString() const { return m_returnString; }
    void setUserRight(const QString& value) { m_userRight = value; }
    QString UserRight() const { return m_userRight; }

private:
    QString m_returnString1;
    QString m_returnString;
    QString m_userRight;
};
