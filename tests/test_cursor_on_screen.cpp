// The cursor line of the time distribution plot as the screen shows it, at the scales
// a desktop may set (100 %, 125 %, 150 %, 200 %). The window runs on a virtual desktop
// and the mouse moves over its plot; each grab of the screen must show exactly one red
// column, under the mouse and over the plot's whole height. Only a grab of the screen
// shows what the partial repaint of the cursor strip left there.
#include <gtest/gtest.h>

#include <cmath>

#include <QDeadlineTimer>

#include "support/Seams.h"
#include "support/VirtualDesktop.h"

namespace {

const QColor Red(255, 0, 0);

// The window of talvik-test-time-distribution and where its plot lies (logical pixels).
struct Shown {
    QString window;
    QPoint box;
    int top = 0, left = 0, width = 0, height = 0;
};

bool StartWindow(VirtualDesktop& desktop, ChildProcess& child, double scale, Shown& shown) {
    QProcessEnvironment environment = desktop.Environment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    child.process.setProcessEnvironment(environment);
    child.process.start(BinaryDir() + QStringLiteral("/tests/talvik-test-time-distribution"), QStringList());
    const QDeadlineTimer deadline(VirtualDesktop::StepMs);
    while (!child.process.canReadLine() && !deadline.hasExpired() && child.process.state() != QProcess::NotRunning)
        child.process.waitForReadyRead(200);
    const QStringList fields =
        QString::fromLatin1(child.process.readLine()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() != 8 || fields[0] != QLatin1String("ready"))
        return desktop.Fail(QStringLiteral("the window did not come up: ") + child.process.readAllStandardError());
    shown.window = fields[1];
    shown.box = QPoint(fields[2].toInt(), fields[3].toInt());
    shown.top = fields[4].toInt();
    shown.left = fields[5].toInt();
    shown.width = fields[6].toInt();
    shown.height = fields[7].toInt();
    // The plot follows the mouse only while its window is the active one.
    return desktop.WaitForFocus(shown.window);
}

// Columns of the plot area (device pixels) that hold red, with how many red pixels.
std::vector<std::pair<int, int>> RedColumns(const QImage& image, const QRect& area) {
    std::vector<std::pair<int, int>> columns;
    for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x) {
        int red = 0;
        for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y)
            red += image.pixelColor(x, y) == Red;
        if (red > 0) columns.emplace_back(x, red);
    }
    return columns;
}

TEST(CursorOnScreen, OneRedColumnUnderTheMouseAtEveryScale) {
    VirtualDesktop desktop;
    VirtualDesktop::Options options;
    options.screen = QSize(1920, 1200);  // room for the whole window at 200 %
    ASSERT_TRUE(desktop.Start(options)) << desktop.error.toStdString();
    for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        ChildProcess child;
        Shown shown;
        ASSERT_TRUE(StartWindow(desktop, child, scale, shown)) << desktop.error.toStdString();
        const auto device = [scale](double logical) { return static_cast<int>(std::lround(logical * scale)); };
        // The plot area in device pixels, a pixel wider all round for the rounding.
        const QRect plot(QPoint(device(shown.box.x() + shown.left) - 1, device(shown.box.y() + shown.top) - 1),
                         QPoint(device(shown.box.x() + shown.left + shown.width) + 1,
                                device(shown.box.y() + shown.top + shown.height) + 1));
        const int height = device(shown.height);
        // Positions across the plot, at odd and even pixels, one after the other.
        for (const double at : {0.31, 0.5, 0.77, 0.52}) {
            const int x = device(shown.box.x() + shown.left + at * shown.width);
            const int y = device(shown.box.y() + shown.top + shown.height / 2);
            ASSERT_TRUE(desktop.Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), shown.window,
                                     QString::number(x), QString::number(y)}));
            // The screen settles on the new line; until then the old one may still show.
            std::vector<std::pair<int, int>> columns;
            const QDeadlineTimer deadline(VirtualDesktop::StepMs);
            do {
                const QImage grab = desktop.Grab(shown.window);
                ASSERT_FALSE(grab.isNull()) << desktop.error.toStdString();
                columns = RedColumns(grab, plot);
                if (columns.size() == 1 && std::abs(columns[0].first - x) <= std::ceil(scale) + 1) break;
            } while (!deadline.hasExpired() && PauseMs(50));
            ASSERT_EQ(columns.size(), 1u) << "at " << at << " of the plot";
            EXPECT_LE(std::abs(columns[0].first - x), std::ceil(scale) + 1) << "at " << at;
            EXPECT_GE(columns[0].second, height - 2) << "at " << at;
            EXPECT_LE(columns[0].second, height + 2) << "at " << at;
        }
    }
}

}  // namespace
