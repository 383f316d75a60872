#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace testing_support {

// Runs one of the server's own tools (pg_dump, pg_restore, psql) as its administrator would:
// empty when it ended well, else the tool's name and what it said.
inline QByteArray serverTool(const QString& program, const QStringList& arguments)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(program, arguments);
    const bool done = run.waitForFinished(60000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    return done ? QByteArray() : program.toUtf8() + ": " + run.readAll();
}

} // namespace testing_support
