#pragma once

#include "common/interfaces/IclsTimeStock.h"

// The current-stock library's public class. Its windows read the session in force when they
// open, so an object created after the options changed shows the new decimals.
class clsTimeStock : public IclsTimeStock {
public:
    QVariant fItemId() const override { return m_fItemId; }
    void setFItemId(const QVariant& value) override { m_fItemId = value; }
    QString strIniFile() const override { return m_strIniFile; }
    void setStrIniFile(const QString& value) override { m_strIniFile = value; }

    bool timeStock() override;
    bool timeStock2(const QList<Condition>& conditions, int intType) override;
    bool timeStock3(const QString& strSerial) override;

private:
    QVariant m_fItemId;
    QString m_strIniFile;
};
