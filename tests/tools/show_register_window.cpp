// talvik-test-register-window ROOT [--gate N]: the dose register's window on the data
// root ROOT (its register DATA/register.sqlite, its settings in ROOT/settings.ini), for
// tests of what the screen shows. It tells on standard output what happened, one line
// each, and takes commands on standard input:
//
//   out  ready WINDOW                       the window was painted for the first time
//   out  waiting DONE TOTAL                 the gate holds the scan after DONE files
//   out  shown DONE                         the progress bar shows DONE
//   out  cancel                             the Cancel button was pressed
//   out  finished CANCELLED READ ROWS OK    the scan ended; ROWS worker-years shown
//   out  at NAME X Y W H                    a control, in logical pixels of the client area
//   in   allow N                            the gate lets the scan go on to N files
//   in   where NAME                         progress, cancel, status, workers, plot, measurements, skipped
//   in   workers | skipped | worker USER YEAR   shows that page
//   in   settings                           opens the settings; "closed settings" when they close
//
// With --gate N the scan stops after N files until it is allowed further: a hand on its
// pace, as a slow disk would have it, so that a test sees it in the middle.
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "gui/ErrorReport.h"
#include "platform/RegionalSettings.h"
#include "registerwindow/RegisterApplication.h"
#include "registerwindow/RegisterWindow.h"

namespace {

void Say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class TGate {
public:
    explicit TGate(int allowed) : allowed_(allowed) {}
    // Scanning thread.
    void Pass(int done, int total) {
        std::unique_lock lock(mutex_);
        if (done < allowed_) return;
        Say(QStringLiteral("waiting %1 %2").arg(done).arg(total));
        opened_.wait(lock, [&] { return done < allowed_; });
    }
    void Allow(int files) {
        std::lock_guard lock(mutex_);
        allowed_ = files;
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    int allowed_;
};

class TWindowWatch : public QObject {
public:
    TWindowWatch(QWidget& window, TGate& gate) : window_(window), gate_(gate) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Closing stops the scan, which must not be held at the gate then.
        if (event->type() == QEvent::Close) gate_.Allow(INT_MAX);
        if (event->type() == QEvent::Paint && !told_) {
            told_ = true;
            QMetaObject::invokeMethod(
                this, [this] { Say(QStringLiteral("ready %1").arg(static_cast<unsigned long long>(window_.winId()))); },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
    TGate& gate_;
    bool told_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    TalvikApplication app(argc, argv);
    PrepareRegisterApplication(app);
    SetRegional(RegionalForms::Fixed(QLatin1Char('.')));
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) return 64;
    const QString root = QDir(arguments[0]).absolutePath();
    const int gateAt = arguments.indexOf(QStringLiteral("--gate"));
    TGate gate(gateAt >= 0 && gateAt + 1 < arguments.size() ? arguments[gateAt + 1].toInt() : INT_MAX);

    QDir::setCurrent(root);
    QSettings settings(root + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    TRegisterWindowSetup setup;
    setup.DataRoot = root;
    setup.Settings = &settings;
    TRegisterWindow window(setup);
    window.Scanner().ScanThreadObserver = [&gate](int done, int total) { gate.Pass(done, total); };

    QObject::connect(window.ScanProgressBar, &QProgressBar::valueChanged, &window, [&window](int value) {
        // Once it is painted: the line says what the screen shows.
        window.ScanProgressBar->repaint();
        Say(QStringLiteral("shown %1").arg(value));
    });
    QObject::connect(window.CancelScanButton, &QPushButton::clicked, &window, [] { Say(QStringLiteral("cancel")); });
    QObject::connect(&window.Scanner(), &TScanRunner::Finished, &window, [&window](const TScanOutcome& outcome) {
        // After the window has shown the outcome.
        QTimer::singleShot(0, &window, [&window, outcome] {
            window.repaint();
            Say(QStringLiteral("finished %1 %2 %3 %4")
                    .arg(outcome.Summary.Cancelled ? 1 : 0)
                    .arg(outcome.Summary.Read)
                    .arg(window.WorkersModel.Rows().size())
                    .arg(outcome.Ok ? 1 : 0));
        });
    });

    const std::map<QString, QWidget*> controls = {
        {QStringLiteral("progress"), window.ScanProgressBar},
        {QStringLiteral("cancel"), window.CancelScanButton},
        {QStringLiteral("status"), window.StatusLabel},
        {QStringLiteral("workers"), window.WorkersTable},
        {QStringLiteral("plot"), window.DosePlot},
        {QStringLiteral("measurements"), window.MeasurementsTable},
        {QStringLiteral("skipped"), window.SkippedTable},
    };
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &window, [&] {
        char line[256];
        if (!std::fgets(line, sizeof line, stdin)) {
            input.setEnabled(false);
            return;
        }
        const QStringList words = QString::fromLocal8Bit(line).simplified().split(QLatin1Char(' '));
        const QString& command = words[0];
        if (command == QLatin1String("allow") && words.size() == 2) {
            gate.Allow(words[1].toInt());
        } else if (command == QLatin1String("where") && words.size() == 2 && controls.count(words[1])) {
            QWidget* control = controls.at(words[1]);
            const QPoint at = control->mapTo(&window, QPoint());
            Say(QStringLiteral("at %1 %2 %3 %4 %5")
                    .arg(words[1])
                    .arg(at.x())
                    .arg(at.y())
                    .arg(control->width())
                    .arg(control->height()));
        } else if (command == QLatin1String("workers")) {
            window.Tabs->setCurrentWidget(window.WorkersPage);
            window.WorkersTable->setFocus();
        } else if (command == QLatin1String("skipped")) {
            window.Tabs->setCurrentWidget(window.SkippedPage);
            window.SkippedTable->setFocus();
        } else if (command == QLatin1String("worker") && words.size() == 3) {
            window.OpenWorker(words[1].toInt(), words[2].toInt());
        } else if (command == QLatin1String("settings")) {
            // Modal: it runs after this answer, until it is closed.
            QTimer::singleShot(0, &window, [&window] {
                window.ShowSettings();
                Say(QStringLiteral("closed settings"));
            });
        }
        window.repaint();
        Say(QStringLiteral("done ") + command);
    });

    TWindowWatch watch(window, gate);
    window.installEventFilter(&watch);
    window.show();
    QTimer::singleShot(0, &window, [&window] { window.Start(); });
    return app.exec();
}
