// The register window's scan where it cannot simply go on: many registered files gone
// at once (a disk not mounted looks the same as a clean-up) are forgotten only when the
// user says so, and a scan waiting for another writer stops when it is cancelled.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "register/DoseRegister.h"
#include "registerwindow/RegisterWindow.h"
#include "support/RegisterChecks.h"
#include "support/RegisterFixtures.h"
#include "support/Seams.h"

namespace {

constexpr int ScanWaitMs = 120000;

class RegisterWindowScanTest : public SeamTest {
protected:
    void SetUp() override {
        root = ScratchDir(QStringLiteral("register-window-scan"));
        BuildFixtureTree(root);
        settings = std::make_unique<QSettings>(root + QStringLiteral("/settings.ini"), QSettings::IniFormat);
        setup.DataRoot = root;
        setup.Settings = settings.get();
        window = std::make_unique<TRegisterWindow>(setup);
        window->show();
        QSignalSpy finished(window.get(), &TRegisterWindow::ScanFinished);
        window->Start();
        ASSERT_TRUE(finished.wait(ScanWaitMs)) << "the scan did not finish";
    }
    // Scans again, and waits for every scan that follows from it.
    void Rescan(int scans = 1) {
        QSignalSpy finished(window.get(), &TRegisterWindow::ScanFinished);
        window->Rescan();
        while (finished.size() < scans) ASSERT_TRUE(finished.wait(ScanWaitMs)) << "the scan did not finish";
    }
    bool HasWorker(int user) const {
        const std::vector<TWorkerYear>& rows = window->WorkersModel.Rows();
        return std::any_of(rows.begin(), rows.end(), [&](const TWorkerYear& row) { return row.UserId == user; });
    }

    QString root;
    std::unique_ptr<QSettings> settings;
    TRegisterWindowSetup setup;
    std::unique_ptr<TRegisterWindow> window;
};

TEST_F(RegisterWindowScanTest, ManyFilesGoneAreForgottenOnlyWhenTheUserSaysSo) {
    ASSERT_TRUE(HasWorker(17) && HasWorker(18));
    for (const QString& user : {QStringLiteral("USER_ID_17"), QStringLiteral("USER_ID_18")})
        ASSERT_TRUE(QDir(root).rename(QStringLiteral("DATA/") + user, user));

    dialogs.confirmAnswers = {false, true};
    Rescan();
    ASSERT_EQ(dialogs.CountOf(ScriptedDialogs::Shown::Confirm), 1);
    EXPECT_TRUE(dialogs.shown.back().text.contains(QStringLiteral("are no longer there, more than a tenth")))
        << dialogs.shown.back().text.toStdString();
    EXPECT_TRUE(HasWorker(17) && HasWorker(18));
    EXPECT_TRUE(window->StatusLabel->text().contains(QStringLiteral("no longer there, kept")))
        << window->StatusLabel->text().toStdString();

    // Yes: the scan forgets them, and the workers leave the report.
    Rescan(2);
    EXPECT_EQ(dialogs.CountOf(ScriptedDialogs::Shown::Confirm), 2);
    EXPECT_FALSE(HasWorker(17) || HasWorker(18));
    EXPECT_TRUE(HasWorker(40));
    EXPECT_FALSE(window->StatusLabel->text().contains(QStringLiteral("not complete")))
        << window->StatusLabel->text().toStdString();
}

TEST_F(RegisterWindowScanTest, AScanWaitingForAnotherWriterIsCancelled) {
    // A file changed, so that the scan has one to store, and the register held by
    // another writer meanwhile.
    TFixtureMeasurement m;
    m.Serial = 4711;
    m.UserId = 40;
    SaveFixture(root, m);
    auto writer = std::make_unique<TRegisterWriter>(root + QStringLiteral("/DATA/register.sqlite"));
    ASSERT_TRUE(writer->Holding());

    QSignalSpy finished(window.get(), &TRegisterWindow::ScanFinished);
    std::atomic<bool> storing{false};
    window->Scanner().ScanThreadObserver = [&](int done, int total) { storing = done == 0 && total > 0; };
    window->Rescan();
    // Until it has found the file; then it waits for the lock (for up to a minute).
    ASSERT_TRUE(QTest::qWaitFor([&] { return storing.load(); }, ScanWaitMs));
    window->CancelScan();
    ASSERT_TRUE(finished.wait(ScanWaitMs));
    EXPECT_TRUE(window->StatusLabel->text().startsWith(QStringLiteral("Scan cancelled")))
        << window->StatusLabel->text().toStdString();
    writer.reset();
    TDoseRegister reg;
    QString error;
    ASSERT_TRUE(reg.Open(DefaultRegisterAddress(root), TDoseRegister::TOpenMode::Read, error)) << error.toStdString();
    EXPECT_EQ(RegisterInconsistencies(QSqlDatabase::database(reg.ConnectionName())), QString());
}

}  // namespace
