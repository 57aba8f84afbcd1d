// What the tests of the register's window and of its models share: the fixture tree
// with a worker over the annual limit, a worker's row of the report, and the window
// started on that tree.
#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QString>

#include "register/RegisterRecords.h"
#include "registerwindow/RegisterWindow.h"
#include "support/RegisterFixtures.h"
#include "support/Seams.h"

constexpr int ScanWaitMs = 120000;

inline TFixtureTree BuildTree(const QString& root) {
    TFixtureTree tree = BuildFixtureTree(root);
    AddWorkerOverTheAnnualLimit(root);
    return tree;
}

inline const TWorkerYear& RowOf(const std::vector<TWorkerYear>& rows, int user, int year) {
    static const TWorkerYear none{};
    for (const TWorkerYear& row : rows)
        if (row.UserId == user && row.Year == year) return row;
    ADD_FAILURE() << "no row for user " << user << " in " << year;
    return none;
}

inline QString Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The window on the tree, with a settings file of its own.
class RegisterWindowTest : public SeamTest {
protected:
    void SetUp() override {
        root = ScratchDir(QStringLiteral("register-window"));
        tree = BuildTree(root);
        settings = std::make_unique<QSettings>(root + QStringLiteral("/settings.ini"), QSettings::IniFormat);
        setup.DataRoot = root;
        setup.Settings = settings.get();
    }

    // The window started on the data root, its first scan finished.
    void StartWindow() {
        window = std::make_unique<TRegisterWindow>(setup);
        window->show();
        QSignalSpy finished(window.get(), &TRegisterWindow::ScanFinished);
        window->Start();
        ASSERT_TRUE(finished.wait(ScanWaitMs)) << "the scan did not finish";
    }
    void WaitForScan() {
        QSignalSpy finished(window.get(), &TRegisterWindow::ScanFinished);
        ASSERT_TRUE(finished.wait(ScanWaitMs)) << "the scan did not finish";
    }
    // What the window exports from the page it shows.
    QString Exported(const QString& name) {
        const QString path = root + QLatin1Char('/') + name;
        dialogs.saveAnswers.push_back(path);
        window->Export();
        return Contents(path);
    }

    QString root;
    TFixtureTree tree;
    std::unique_ptr<QSettings> settings;
    TRegisterWindowSetup setup;
    std::unique_ptr<TRegisterWindow> window;
};
