// talvik-test-drag FILE: a small window titled "talvik-test-drag" that starts dragging
// FILE (as a file manager does: its URL, copy or move offered) when a mouse button is
// pressed in it, and prints what the drop target did ("copy", "move" or "ignored").
// The tests' desktop drives it with xdotool to drop a file on the program's window.
#include <cstdio>

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {
class DragSource final : public QWidget {
public:
    explicit DragSource(const QString& file) : file_(file) {
        setWindowTitle(QStringLiteral("talvik-test-drag"));
        setFixedSize(160, 120);
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(file_)});
        drag->setMimeData(mime);
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        std::printf("%s\n", done == Qt::CopyAction ? "copy" : done == Qt::MoveAction ? "move" : "ignored");
        std::fflush(stdout);
    }

private:
    QString file_;
};
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (argc != 2) return 64;
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.move(0, 0);
    source.show();
    return app.exec();
}
