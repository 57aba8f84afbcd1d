// The built programs run as a user runs them: talvik with its arguments (no display
// needed) and talvik-sim on a pseudo-terminal behind a symlink.
#pragma once

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include "support/Seams.h"

struct TProgramRun {
    int status = -1;  // -1 when it crashed or did not finish in time
    QString out, err;
};

// Runs program in folder as a user runs it, without a display; a run that does not end
// within timeoutMs is killed and fails the test.
inline TProgramRun RunProgram(const QString& program, const QStringList& arguments, const QString& folder,
                              int timeoutMs = 60000) {
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));  // a batch command must not need it
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    TProgramRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << ' ' << arguments.join(QLatin1Char(' ')).toStdString()
                      << " did not finish within " << timeoutMs << " ms";
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline QString TalvikProgram() { return BinaryDir() + QStringLiteral("/talvik"); }

// Runs build/talvik in folder.
inline TProgramRun RunTalvik(const QStringList& arguments, const QString& folder = QDir::currentPath(),
                             int timeoutMs = 60000) {
    return RunProgram(TalvikProgram(), arguments, folder, timeoutMs);
}

// talvik-sim with options, reachable as folder/<name>; stopped when it goes out of scope.
class SimulatorProcess {
public:
    SimulatorProcess(const QString& folder, QStringList options, const QString& name = QStringLiteral("instrument"))
        : link_(folder + QLatin1Char('/') + name) {
        options << QStringLiteral("--link") << link_;
        process_.start(BinaryDir() + QStringLiteral("/talvik-sim"), options);
        // A generous deadline: on a busy machine starting a program can take a while.
        const QDeadlineTimer deadline(30000);
        while (!QFileInfo::exists(link_) && !deadline.hasExpired() && process_.state() != QProcess::NotRunning)
            QThread::msleep(20);
    }
    ~SimulatorProcess() {
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished();
    }
    const QString& Link() const { return link_; }
    // The device goes away at once, as a pulled cable or a dead adapter does.
    void Vanish() {
        process_.kill();
        process_.waitForFinished();
    }

private:
    QString link_;
    QProcess process_;
};
