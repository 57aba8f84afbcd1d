// The dose register's window's settings on the offscreen platform: what goes into the
// register and what into the window's own settings, a register named for the run, a
// switch to a register that cannot be opened (nothing changes, nothing is saved), a
// start without a data folder, and settings that cannot be written.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <functional>
#include <tuple>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTimer>

#include "register/DoseRegister.h"
#include "registerwindow/RegisterSettingsDialog.h"
#include "registerwindow/RegisterWindow.h"
#include "support/RegisterChecks.h"
#include "support/RegisterWindowFixtures.h"

namespace {

TEST_F(RegisterWindowTest, SettingsGoIntoTheRegisterAndTheWindowsOwnSettings) {
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    const int before = RowOf(window->WorkersModel.Rows(), 40, 2024).Measurements;

    // The dialog, as a user fills it in: a level in mrem once US units are chosen, a folder added.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TRegisterSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->UsRadioButton->setChecked(true);
        EXPECT_EQ(dialog->InvestigationLevelEdit->text(), QStringLiteral("600"));
        dialog->InvestigationLevelEdit->setText(QStringLiteral("350"));
        dialog->FolderEdit->setText(root + QStringLiteral("/no folder"));
        dialog->AddFolder();  // refused, with the reason
        dialog->FolderEdit->setText(tree.Outside);
        dialog->AddFolder();
        dialog->accept();
    });
    window->ShowSettings();
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("is not a folder")));
    WaitForScan();

    EXPECT_EQ(window->Units(), TDisplayUnits::US);
    EXPECT_EQ(settings->value(QStringLiteral("units")).toString(), QStringLiteral("us"));
    TDoseRegister reg;
    QString error;
    ASSERT_TRUE(reg.Open(DefaultRegisterAddress(root), TDoseRegister::TOpenMode::Read, error));
    double level = 0;
    ASSERT_TRUE(reg.InvestigationLevel(level, error));
    EXPECT_DOUBLE_EQ(level, 3.5);
    QStringList folders;
    ASSERT_TRUE(reg.AddedFolders(folders, error));
    EXPECT_EQ(folders, QStringList{tree.Outside});
    // The scan took the folder: the measurement found only there counts now.
    EXPECT_EQ(RowOf(window->WorkersModel.Rows(), 40, 2024).Measurements, before + 1);
    EXPECT_EQ(window->WorkersModel.InvestigationLevelMSv(), 3.5);
    EXPECT_EQ(RegisterInconsistencies(QSqlDatabase::database(reg.ConnectionName())), QString());

    // A level that does not read keeps the dialog open and says why.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TRegisterSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->InvestigationLevelEdit->setText(QStringLiteral("six"));
        dialog->accept();
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    });
    window->ShowSettings();
    ASSERT_EQ(dialogs.Errors().size(), 2);
    EXPECT_EQ(dialogs.Errors()[1], QStringLiteral("'six' is not a valid floating point value"));

    // Another register, chosen in the settings, is the one of the next run too.
    const QString elsewhere = root + QStringLiteral("/elsewhere.sqlite");
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TRegisterSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->RegisterEdit->setText(elsewhere);
        dialog->accept();
    });
    window->ShowSettings();
    WaitForScan();
    EXPECT_EQ(window->Register().Address.File, elsewhere);
    EXPECT_EQ(window->Register().Source, TRegisterSource::Settings);
    EXPECT_EQ(LoadWindowSettings(*settings).Register, elsewhere);
    EXPECT_EQ(RowOf(window->WorkersModel.Rows(), 17, 2019).Measurements, 3);
}

TEST_F(RegisterWindowTest, ARegisterNamedForTheRunIsNotChangedByTheSettings) {
    const QString named = root + QStringLiteral("/named.sqlite");
    setup.RegisterArgument = named;
    settings->setValue(QStringLiteral("register"), root + QStringLiteral("/set.sqlite"));
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    EXPECT_EQ(window->Register().Address.File, named);
    EXPECT_TRUE(QFile::exists(named));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/set.sqlite")));

    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TRegisterSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->RegisterEdit->isEnabled());
        dialog->reject();
    });
    window->ShowSettings();

    // A register that cannot be opened is said, and the window stays usable.
    setup.RegisterArgument = QStringLiteral("postgresql://nobody@127.0.0.1:1/none?connect_timeout=5");
    window = std::make_unique<TRegisterWindow>(setup);
    window->Start();
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_TRUE(
        dialogs.Errors()[0].startsWith(QStringLiteral("Cannot open the register postgresql://nobody@127.0.0.1:1/none")))
        << dialogs.Errors()[0].toStdString();
    EXPECT_FALSE(window->Scanner().Running());
    EXPECT_EQ(window->WorkersShown.rowCount(), 0);
}

// What the window shows and keeps, to tell that a refused action changed nothing.
struct TWindowState {
    QString status, registerLabel, registerHint, caption, skippedTab, workersSummary, year, address;
    std::vector<std::tuple<int, int, double>> workers;
    TDisplayUnits units;
    QString savedRegister, savedDataFolder, savedUnits;
    bool operator==(const TWindowState&) const = default;
};
TWindowState StateOf(const TRegisterWindow& window, QSettings& settings) {
    TWindowState state{window.StatusLabel->text(),
                       window.RegisterLabel->text(),
                       window.RegisterLabel->toolTip(),
                       window.windowTitle(),
                       window.Tabs->tabText(window.Tabs->indexOf(window.SkippedPage)),
                       window.WorkersSummaryLabel->text(),
                       window.YearComboBox->currentText(),
                       window.Register().Address.Text(),
                       {},
                       window.Units(),
                       settings.value(QStringLiteral("register")).toString(),
                       settings.value(QStringLiteral("data-folder")).toString(),
                       settings.value(QStringLiteral("units")).toString()};
    for (const TWorkerYear& row : window.WorkersShown.ShownRows())
        state.workers.emplace_back(row.UserId, row.Year, row.TotalUSv);
    return state;
}

// A listening socket on the loopback that accepts connections (the kernel does, into
// its backlog) and never answers; closed, its port is one where nothing listens.
class TSilentListener {
public:
    TSilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~TSilentListener() { Close(); }
    TSilentListener(const TSilentListener&) = delete;
    TSilentListener& operator=(const TSilentListener&) = delete;
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    quint16 Port() const { return port_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

quint16 UnusedPort() {
    TSilentListener probe;
    return probe.Port();
}

QString UnreachableRegister(quint16 port) {
    return QStringLiteral("postgresql://nobody@127.0.0.1:%1/none?connect_timeout=2").arg(port);
}

// The settings dialog, as the user fills it in when the window opens it.
void WhenTheSettingsOpen(const std::function<void(TRegisterSettingsDialog&)>& fill) {
    QTimer::singleShot(0, [fill] {
        auto* dialog = dynamic_cast<TRegisterSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        fill(*dialog);
    });
}

TEST_F(RegisterWindowTest, ASwitchThatFailsLeavesTheWindowOnItsRegisterAndSavesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    const QString before = window->Register().Address.Text();
    const TWindowState shown = StateOf(*window, *settings);
    ASSERT_FALSE(shown.workers.empty());

    // A server that accepts the connection and never answers.
    TSilentListener silent;
    ASSERT_NE(silent.Port(), 0);
    const std::pair<const char*, quint16> servers[] = {{"nothing listens", UnusedPort()},
                                                       {"never answers", silent.Port()}};
    for (const auto& [what, port] : servers) {
        SCOPED_TRACE(what);
        const QString address = UnreachableRegister(port);
        // The units changed in the same dialog are not taken either: all or nothing.
        WhenTheSettingsOpen([&](TRegisterSettingsDialog& dialog) {
            dialog.UsRadioButton->setChecked(true);
            dialog.RegisterEdit->setText(address);
            dialog.accept();
        });
        const int errors = static_cast<int>(dialogs.Errors().size());
        window->ShowSettings();
        ASSERT_EQ(dialogs.Errors().size(), errors + 1);
        const QString said = dialogs.Errors().back();
        EXPECT_TRUE(said.startsWith(
            QStringLiteral("The register was not switched to postgresql://nobody@127.0.0.1:%1/none. Cannot open")
                .arg(port)))
            << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("The window still shows the register %1.").arg(before)))
            << said.toStdString();
        EXPECT_FALSE(window->Scanner().Running());
        EXPECT_TRUE(StateOf(*window, *settings) == shown);
        EXPECT_EQ(LoadWindowSettings(*settings).Register, QString());
    }
}

TEST_F(RegisterWindowTest, AStartOnASavedRegisterThatCannotBeOpenedOffersTheSettingsAtOnce) {
    // Saved by an earlier version, which kept an address that never opened.
    settings->setValue(QStringLiteral("register"), UnreachableRegister(UnusedPort()));
    dialogs.confirmAnswers = {true};
    bool offered = false;
    WhenTheSettingsOpen([&](TRegisterSettingsDialog& dialog) {
        offered = true;
        EXPECT_EQ(dialog.RegisterEdit->text(), settings->value(QStringLiteral("register")).toString());
        dialog.RegisterEdit->clear();  // back to DATA/register.sqlite
        dialog.accept();
    });
    window = std::make_unique<TRegisterWindow>(setup);
    window->show();
    QSignalSpy finished(window.get(), &TRegisterWindow::ScanFinished);
    window->Start();
    ASSERT_EQ(dialogs.CountOf(ScriptedDialogs::Shown::Confirm), 1);
    EXPECT_EQ(dialogs.shown.front().title, QStringLiteral("Register Not Opened"));
    EXPECT_TRUE(dialogs.shown.front().text.startsWith(QStringLiteral("Cannot open the register postgresql://")))
        << dialogs.shown.front().text.toStdString();
    EXPECT_TRUE(offered);
    // The register chosen there opens, is saved and is scanned.
    ASSERT_TRUE(finished.wait(ScanWaitMs));
    EXPECT_EQ(window->Register().Address.File, root + QStringLiteral("/DATA/register.sqlite"));
    EXPECT_EQ(LoadWindowSettings(*settings).Register, QString());
    EXPECT_EQ(window->WorkersShown.rowCount(), 4);
    EXPECT_TRUE(dialogs.Errors().isEmpty()) << dialogs.Errors().join(QLatin1Char('\n')).toStdString();
}

TEST_F(RegisterWindowTest, AStartWithoutADataFolderSaysWhereItLookedAndMakesNoRegister) {
    // Started from the menu: the working folder is the home folder, which holds no DATA/.
    const QString home = ScratchDir(QStringLiteral("register-window-home"));
    setup.DataRoot = home;
    window = std::make_unique<TRegisterWindow>(setup);
    window->show();
    window->Start();
    ASSERT_EQ(dialogs.CountOf(ScriptedDialogs::Shown::Confirm), 1);
    EXPECT_EQ(dialogs.shown.back().title, QStringLiteral("No Data Folder"));
    EXPECT_TRUE(dialogs.shown.back().text.contains(QStringLiteral("There is no data folder DATA in \"%1\"").arg(home)))
        << dialogs.shown.back().text.toStdString();
    EXPECT_TRUE(window->StatusLabel->text().contains(home)) << window->StatusLabel->text().toStdString();
    EXPECT_FALSE(window->Scanner().Running());
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/DATA")));

    // The data folder chosen in the settings: a folder that holds no DATA/ is refused,
    // the DATA folder is taken, remembered, and scanned.
    WhenTheSettingsOpen([&](TRegisterSettingsDialog& dialog) {
        EXPECT_EQ(dialog.focusWidget(), dialog.DataFolderEdit);
        dialog.DataFolderEdit->setText(home);
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        dialog.DataFolderEdit->setText(root + QStringLiteral("/DATA"));
        dialog.accept();
    });
    QSignalSpy finished(window.get(), &TRegisterWindow::ScanFinished);
    window->ShowSettings();
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("is no DATA folder and holds none")))
        << dialogs.Errors()[0].toStdString();
    ASSERT_TRUE(finished.wait(ScanWaitMs));
    EXPECT_EQ(window->DataRoot(), root);
    EXPECT_EQ(LoadWindowSettings(*settings).DataFolder, root);
    EXPECT_EQ(window->WorkersShown.rowCount(), 4);
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/DATA")));

    // The next start from the menu opens that data folder without asking.
    window = std::make_unique<TRegisterWindow>(setup);
    window->show();
    QSignalSpy next(window.get(), &TRegisterWindow::ScanFinished);
    window->Start();
    ASSERT_TRUE(next.wait(ScanWaitMs));
    EXPECT_EQ(dialogs.CountOf(ScriptedDialogs::Shown::Confirm), 1);
    EXPECT_EQ(window->DataRoot(), root);
    EXPECT_EQ(window->WorkersShown.rowCount(), 4);

    // Without a data folder, a scan the user asks for begins a register where it looked.
    settings->remove(QStringLiteral("data-folder"));
    window = std::make_unique<TRegisterWindow>(setup);
    window->Start();
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/DATA")));
    QSignalSpy asked(window.get(), &TRegisterWindow::ScanFinished);
    window->Rescan();
    ASSERT_TRUE(asked.wait(ScanWaitMs));
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/DATA/register.sqlite")));
}

TEST_F(RegisterWindowTest, SettingsThatCannotBeKeptAreSaid) {
    QFile blocker(root + QStringLiteral("/not a folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettings unwritable(blocker.fileName() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    setup.Settings = &unwritable;
    window = std::make_unique<TRegisterWindow>(setup);
    window->SwitchUnits();
    EXPECT_EQ(window->Units(), TDisplayUnits::US);  // for this run
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_TRUE(dialogs.Errors()[0].startsWith(
        QStringLiteral("Cannot write file \"%1/settings.ini\".").arg(blocker.fileName())))
        << dialogs.Errors()[0].toStdString();
}

}  // namespace
