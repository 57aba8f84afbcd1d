/*
 * An icon engine that runs a drawing callback for every size asked, instead of scaling a stored
 * bitmap. paint converts its logical rectangle to device pixels and asks pixmap for a picture of
 * that size. pixmap centres the largest square, scales designSize units onto it and runs the
 * callback, then greys the result for the disabled mode. clone copies the callback, so icon copies
 * share whatever it captures.
 */
#include "DrawnIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

class TDrawnIconEngine final : public QIconEngine {
public:
    TDrawnIconEngine(std::function<void(QPainter&)> draw, int designSize)
        : draw_(std::move(draw)), designSize_(designSize) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // A 28x28 rect at ratio 1.5 asks for 42x42, marked 1.5 so it fills the 28x28 rect exactly.
        QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        picture.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, picture);
    }

    // size is in device pixels: QIcon asks for the logical size times the pixel ratio.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            const qreal side = std::min(size.width(), size.height());
            painter.translate((size.width() - side) / 2, (size.height() - side) / 2);
            // For 60x40, side is 40: the drawing moves 10 right and is scaled by 40/28 from a
            // 28-unit design.
            painter.scale(side / designSize_, side / designSize_);
            draw_(painter);
        }
        // Greying needs a QApplication's style; in a core-only application a disabled icon stays
        // in colour.
        if (mode == QIcon::Disabled && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::style()->standardPalette();  // the windows' own face
            return QApplication::style()->generatedIconPixmap(QIcon::Disabled, picture, &option);
        }
        return picture;
    }

    // Every size is served as asked, so QIcon never shrinks the request.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new TDrawnIconEngine(draw_, designSize_); }
    QString key() const override { return QStringLiteral("TDrawnIconEngine"); }

private:
    std::function<void(QPainter&)> draw_;
    int designSize_;
};

}  // namespace

QIcon DrawnIcon(std::function<void(QPainter&)> draw, int designSize) {
    return QIcon(new TDrawnIconEngine(std::move(draw), designSize));
}
