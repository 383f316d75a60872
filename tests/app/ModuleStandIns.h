/*
 * Replaces the module libraries with small classes that write each accepted call into one shared
 * log instead of opening windows. A caller gets an object from create() by class id, may set a
 * folder or kind on it, and then calls an entry member with its caller code. Entry members pass
 * through reached(), which logs the call and returns true only if the code matches. The setters
 * that log do so without a code, so the log also shows whether they ran before the entry call.
 */
#pragma once

// Stand-ins for the module libraries that later work builds: each entry member acts only on
// its own caller code, as the libraries must, and records what reached it.

#include "common/interfaces/CallerCode.h"
#include "common/interfaces/IclsCGIn.h"
#include "common/interfaces/IclsKinds.h"
#include "common/interfaces/IclsPD.h"
#include "common/interfaces/IclsReport.h"
#include "common/interfaces/IclsSCOut.h"
#include "common/interfaces/IclsSelfReport.h"
#include "common/interfaces/IclsTAVOSetup.h"
#include "common/interfaces/IclsTimeStock.h"

#include <QStringList>
#include <memory>

namespace standins {

// What reached the modules: "clsCGIn.newInfo" and the like, with arguments where they matter.
inline QStringList& calls()
{
    // The function is inline, so all source files of a program share this one list. Nothing here
    // empties it: a test has to clear it before it compares.
    static QStringList log;
    return log;
}

// Compares the code with the one that the entry member expects. A mismatch returns false and
// leaves the log untouched, so a call with the wrong code shows up as a missing entry.
inline bool reached(const QString& code, const char* expected, const QString& what)
{
    if (!callercode::matches(code, expected))
        return false;
    calls() << what;
    return true;
}

// Logs the two entry members and the program folder; the remaining members only satisfy the
// interface with empty or false results.
class Inbound : public IclsCGIn {
public:
    bool newInfo(const QString& c) override { return reached(c, NewInfoCode, QStringLiteral("clsCGIn.newInfo")); }
    bool findInfo(const QString& c) override { return reached(c, FindInfoCode, QStringLiteral("clsCGIn.findInfo")); }
    // Members the main window never calls.
    void setBillName(const QString&) override {}
    QString billName() const override { return {}; }
    // The folder is part of the entry, so a test can check its value as well as the fact that it
    // was handed over.
    void setStrAppPath(const QString& folder) override { calls() << QStringLiteral("clsCGIn.strAppPath(%1)").arg(folder); }
    QString strAppPath() const override { return {}; }
    void setReturnString1(const QString&) override {}
    QString ReturnString1() const override { return {}; }
    void setReturnString(const QString&) override {}
    QString ReturnString() const override { return {}; }
    void setUserRight(const QString&) override {}
    QString UserRight() const override { return {}; }
    bool downFromOrder(const QString&) override { return false; }
    bool findInfo1(const QString&, const QString&) override { return false; }
    QString findInfo2(const QString&) override { return {}; }
};

// Needs no folder and no kind: the code alone decides whether a call counts.
class Outbound : public IclsSCOut {
public:
    bool newInfo(const QString& c) override { return reached(c, NewInfoCode, QStringLiteral("clsSCOut.newInfo")); }
    bool findInfo(const QString& c) override { return reached(c, FindInfoCode, QStringLiteral("clsSCOut.findInfo")); }
};

// Its folder setter logs under its own class name, so it cannot be mistaken for the one of
// clsCGIn.
class StockCount : public IclsPD {
public:
    void setStrAppPath(const QString& folder) override { calls() << QStringLiteral("clsPD.strAppPath(%1)").arg(folder); }
    bool newInfo(const QString& c) override { return reached(c, NewInfoCode, QStringLiteral("clsPD.newInfo")); }
    bool findInfo(const QString& c) override { return reached(c, FindInfoCode, QStringLiteral("clsPD.findInfo")); }
};

// newInfo and findInfo do not repeat the kind. It is read from the setKind entry in front of them,
// so the order in the log matters: "clsKinds.setKind(2)", then "clsKinds.newInfo".
class AllKinds : public IclsKinds {
public:
    void setKind(int kind) override { calls() << QStringLiteral("clsKinds.setKind(%1)").arg(kind); }
    bool newInfo(const QString& c) override { return reached(c, NewInfoCode, QStringLiteral("clsKinds.newInfo")); }
    bool findInfo(const QString& c) override { return reached(c, FindInfoCode, QStringLiteral("clsKinds.findInfo")); }
};

// timeStock3 is the one member here that takes a caller code; the other calls return false and
// leave no trace.
class CurrentStock : public IclsTimeStock {
public:
    QVariant fItemId() const override { return {}; }
    void setFItemId(const QVariant&) override {}
    QString strIniFile() const override { return {}; }
    void setStrIniFile(const QString&) override {}
    bool timeStock() override { return false; }
    bool timeStock2(const QList<Condition>&, int) override { return false; }
    bool timeStock3(const QString& c) override { return reached(c, TimeStock3Code, QStringLiteral("clsTimeStock.timeStock3")); }
};

// Members that take a caller code are logged by name; the three without one return false unlogged.
class Reports : public IclsReport {
public:
    bool inOutSum() override { return false; }
    bool goodsInOutSum() override { return false; }
    bool goodsNotice2() override { return false; }
    bool goodsBillInOutSum(const QString& c) override { return hit(c, GoodsBillInOutSumCode, "goodsBillInOutSum"); }
    bool goodsNotice(const QString& c) override { return hit(c, GoodsNoticeCode, "goodsNotice"); }
    bool goodsInOutDetail(const QString& c) override { return hit(c, GoodsInOutDetailCode, "goodsInOutDetail"); }
    bool inOutDaily(const QString& c) override { return hit(c, InOutDailyCode, "inOutDaily"); }
    bool inOutDateReport(const QString& c) override { return hit(c, InOutDateReportCode, "inOutDateReport"); }
    bool inOutSumDate(const QString& path, const QString& c) override
    {
        // Goes to reached() directly, because the path has to appear in the entry and hit() logs
        // only a member name.
        return reached(c, InOutSumDateCode, QStringLiteral("clsReport.inOutSumDate(%1)").arg(path));
    }
    bool goodsDetailByItem(const QString& c) override { return hit(c, GoodsDetailByItemCode, "goodsDetailByItem"); }
    // The five numbered reports share one code, so the code cannot tell them apart. The member
    // name in the log shows which one was called.
    bool report1(const QString& c) override { return hit(c, SummaryReportCode, "report1"); }
    bool report3(const QString& c) override { return hit(c, SummaryReportCode, "report3"); }
    bool report5(const QString& c) override { return hit(c, SummaryReportCode, "report5"); }
    bool report7(const QString& c) override { return hit(c, SummaryReportCode, "report7"); }
    bool report9(const QString& c) override { return hit(c, SummaryReportCode, "report9"); }

private:
    // Puts the class name in front of the member, so "report1" is logged as "clsReport.report1".
    static bool hit(const QString& c, const char* expected, const char* member)
    {
        return reached(c, expected, QStringLiteral("clsReport.") + QLatin1String(member));
    }
};

class SelfReport : public IclsSelfReport {
public:
    bool selfReport(const db::ConnectionString& connection, const QString& title, const QString& c,
                    const QString& folder) override
    {
        // Only the file path of the connection is logged. The three values are filled in by a
        // single arg() call, so a percent sign followed by a digit in a path is not taken for a
        // place marker.
        return reached(c, SelfReportCode,
                       QStringLiteral("clsSelfReport.selfReport(%1|%2|%3)").arg(connection.filePath, title, folder));
    }
};

class Setup : public IclsTAVOSetup {
public:
    bool selfBill(int kind, const QString& bill, const QString& view, const QString& letter, const QString& c) override
    {
        // The first arg() fills %1 with the number and the second fills the other three at once:
        // kind 2 with A, B and C gives "clsTAVOSetup.selfBill(2|A|B|C)".
        return reached(c, SelfBillCode,
                       QStringLiteral("clsTAVOSetup.selfBill(%1|%2|%3|%4)").arg(kind).arg(bill, view, letter));
    }
    // Shares its code with selfResult1, so the two are told apart by the logged name.
    bool selfResult(const QString& c) override { return reached(c, SelfResultCode, QStringLiteral("clsTAVOSetup.selfResult")); }
    bool selfResult1(const QString& c) override { return reached(c, SelfResultCode, QStringLiteral("clsTAVOSetup.selfResult1")); }
    bool imExportData(const QString& c) override
    {
        return reached(c, ImExportDataCode, QStringLiteral("clsTAVOSetup.imExportData"));
    }
};

// The creator the main window uses in place of the library loader.
inline std::unique_ptr<component::Component> create(const QString& classId, QString* error)
{
    // Each call makes a new object that the caller owns, while the log is common to all of them.
    // The ids come from the interfaces, so callers ask with the same ids as for the real
    // libraries.
    const QString id = classId;
    if (id == QLatin1String(IclsCGIn::ClassId)) return std::make_unique<Inbound>();
    if (id == QLatin1String(IclsSCOut::ClassId)) return std::make_unique<Outbound>();
    if (id == QLatin1String(IclsPD::ClassId)) return std::make_unique<StockCount>();
    if (id == QLatin1String(IclsKinds::ClassId)) return std::make_unique<AllKinds>();
    if (id == QLatin1String(IclsTimeStock::ClassId)) return std::make_unique<CurrentStock>();
    if (id == QLatin1String(IclsReport::ClassId)) return std::make_unique<Reports>();
    if (id == QLatin1String(IclsSelfReport::ClassId)) return std::make_unique<SelfReport>();
    if (id == QLatin1String(IclsTAVOSetup::ClassId)) return std::make_unique<Setup>();
    *error = QStringLiteral("unknown class ") + classId;
    return nullptr;
}

} // namespace standins
