#pragma once

#include "app/login/Startup.h"
#include "app/mainwindow/HomePage.h"
#include "app/mainwindow/LaunchLabel.h"
#include "app/mainwindow/frmMain.h"
#include "app/mainwindow/mdiMain.h"
#include "common/Session.h"
#include "tests/support/AccountSetFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEvent>
#include <memory>

// A logged-in session on a fresh demo set, and the main frame built on it.
class MainWindowFixture : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        logIn(1, QStringLiteral("管理员"), 1, QString());
    }

    void TearDown() override
    {
        m_frame.reset();
        flushDeletes();
        mdlMain::endSession();
        publishSession(Session());
        AccountSetFixture::TearDown();
    }

    // Publishes the session of an operator as the log-in would.
    void logIn(int userId, const QString& name, int userType, const QString& rights)
    {
        Session s;
        s.gAppPath = folder();
        s.connection.filePath = setPath();
        s.gLoginUserId = QString::number(userId);
        s.gLoginUserName = name;
        s.gUserType = userType;
        s.rights = rights;
        s.gAccountSetName = QStringLiteral("演示账套");
        s.gCurrentYear = 2024;
        s.gCurrentPeriod = 5;
        s.gIsInit = 1;
        publishSession(s);
    }

    mdiMain& frame()
    {
        if (!m_frame) {
            m_frame = std::make_unique<mdiMain>();
            m_frame->setAttribute(Qt::WA_DeleteOnClose, false);
            m_frame->show();
        }
        return *m_frame;
    }

    frmMain& mainWindow() { return *frame().mainWindow(); }

    // The main window finds module libraries in the program folder of the session; the test
    // programs' folder holds the built ones.
    void useBuiltModule(const QString& library)
    {
        const QString name = QStringLiteral("lib%1.so").arg(library);
        ASSERT_TRUE(QFile::link(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name,
                                QDir(folder()).filePath(name)));
    }

    // A click on a launch label of the home page.
    void launch(const char* label)
    {
        auto* l = mainWindow().homePage()->findChild<LaunchLabel*>(QString::fromLatin1(label));
        ASSERT_NE(l, nullptr) << label;
        l->click();
    }

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private:
    std::unique_ptr<mdiMain> m_frame;
};
