#include "StartupProbe.h"

#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

// Taken while the program is loaded, before main runs.
const auto loadedAt = std::chrono::steady_clock::now();

class StartupProbe final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        watched->removeEventFilter(this);
        // Queued: the children of the window paint in the same pass, after the window.
        QMetaObject::invokeMethod(
            this,
            [] {
                const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadedAt);
                std::printf("startup-probe: %.1f ms\n", ms.count());
                std::fflush(stdout);
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
        return false;
    }
};

}  // namespace

void InstallStartupProbe(QWidget* mainWindow) {
    if (qEnvironmentVariableIsEmpty("TALVIK_STARTUP_PROBE")) return;
    mainWindow->installEventFilter(new StartupProbe(mainWindow));
}
