// talvik-test-browser URL: the tests' stand-in for the desktop's browser. Installed as
// "xdg-open" in a folder at the front of PATH, it is what the program starts to show
// its manual: it appends the URL it was given to the file that TALVIK_TEST_OPENED
// names, and shows the page in a window titled as the page is ("Talvik 1.2.0 manual"),
// which Escape closes.
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>

namespace {
class Page final : public QTextBrowser {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape)
            close();
        else
            QTextBrowser::keyPressEvent(event);
    }
};
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (argc != 2) return 64;
    const QUrl url(QString::fromLocal8Bit(argv[1]));
    QFile record(qEnvironmentVariable("TALVIK_TEST_OPENED"));
    if (!record.open(QIODevice::Append) || record.write(url.toEncoded() + '\n') < 0) return 74;
    record.close();
    Page page;
    page.setSource(url);
    page.setWindowTitle(page.documentTitle());
    page.resize(900, 700);
    page.show();
    return app.exec();
}
