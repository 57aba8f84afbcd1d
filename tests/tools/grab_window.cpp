// talvik-test-grab WINDOW OUT.png: writes what the X server shows of a window (its
// area on the screen, with whatever lies on top) or, for window 0, of the whole
// screen. The tests' desktop runs it; it reads DISPLAY like any X program.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv) {
    // Grab device pixels, whatever scaling the caller's environment asks of programs.
    for (const char* name :
         {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "QT_AUTO_SCREEN_SCALE_FACTOR"})
        qunsetenv(name);
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (argc != 3) return 64;
    bool ok = false;
    const WId window = QString::fromLocal8Bit(argv[1]).toULongLong(&ok, 0);
    if (!ok) return 64;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 69;
    const QPixmap pixmap = screen->grabWindow(window);
    if (pixmap.isNull()) return 70;
    return pixmap.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 74;
}
