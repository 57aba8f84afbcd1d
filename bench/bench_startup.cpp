// The program's start: from launching build/talvik until its main window has been
// painted for the first time, on the offscreen platform. The program reports that
// paint and quits when TALVIK_STARTUP_PROBE is set; the time is taken here, from
// before the launch to the report, so loading the program and its libraries counts.
//
//   bench_startup [--program PATH] [--runs N]
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr double GoalMs = 500;

QString Option(const QStringList& arguments, const QString& name, const QString& fallback) {
    const int at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : fallback;
}

QString DefaultProgram() {
    QString dir = qEnvironmentVariable("TALVIK_BINARY_DIR");
    if (dir.isEmpty()) dir = QStringLiteral(TALVIK_BINARY_DIR_DEFAULT);
    return dir + QStringLiteral("/talvik");
}

struct Start {
    double externalMs = -1;  // launch to the report
    double internalMs = -1;  // as the program measured it, from its loading
};

// One start in an empty folder (the program's data root is where it starts).
Start StartOnce(const QString& program) {
    Start start;
    QTemporaryDir folder;
    QProcess talvik;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TALVIK_STARTUP_PROBE"), QStringLiteral("1"));
    talvik.setProcessEnvironment(environment);
    talvik.setWorkingDirectory(folder.path());
    talvik.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    talvik.start(program, {});
    while (talvik.state() != QProcess::NotRunning || talvik.bytesAvailable() > 0) {
        if (!talvik.canReadLine() && !talvik.waitForReadyRead(10000)) break;
        const QByteArray line = talvik.readLine().trimmed();
        if (!line.startsWith("startup-probe: ")) continue;
        start.externalMs = clock.nsecsElapsed() / 1e6;
        start.internalMs = line.mid(15).split(' ').value(0).toDouble();
        break;
    }
    if (!talvik.waitForFinished(10000)) {
        talvik.kill();
        talvik.waitForFinished(5000);
    }
    return start;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QString program = Option(arguments, QStringLiteral("--program"), DefaultProgram());
    const int runs = std::clamp(Option(arguments, QStringLiteral("--runs"), QStringLiteral("7")).toInt(), 1, 50);
    if (!QFileInfo(program).isExecutable()) {
        std::fprintf(stderr, "talvik not found at %s (give --program PATH)\n", qPrintable(program));
        return 2;
    }

    std::vector<double> times;
    for (int k = 0; k < runs; ++k) {
        const Start start = StartOnce(program);
        if (start.externalMs < 0) {
            std::fprintf(stderr, "start %d: the program never reported its main window\n", k + 1);
            return 1;
        }
        std::printf("start %d of %d: %.1f ms to the main window's first paint (%.1f ms of it inside the program)\n",
                    k + 1, runs, start.externalMs, start.internalMs);
        times.push_back(start.externalMs);
    }
    const double first = times.front();
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double worst = times.back();
    std::printf(
        "ROW\tstart to main window shown\t%.0f ms (median of %d)\tfirst %.0f ms, worst %.0f ms\t<= %.0f ms\t%s\n",
        median, runs, first, worst, GoalMs, worst <= GoalMs ? "ok" : "MISSED");
    return worst <= GoalMs ? 0 : 1;
}
