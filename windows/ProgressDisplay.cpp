#include "ProgressDisplay.h"

#include <QApplication>
#include <QEventLoop>
#include <QScreen>

TProgressDisplay::TProgressDisplay(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("Data Download"));
    setFixedSize(192, 48);
    QFont font = this->font();
    font.setPixelSize(18);
    MessageLabel = new QLabel(QStringLiteral("Messages:"), this);
    MessageLabel->setFont(font);
    MessageLabel->move(8, 12);
    ProgressLabel = new QLabel(QStringLiteral("-"), this);
    ProgressLabel->setFont(font);
    ProgressLabel->setGeometry(110, 12, 80, 24);
}

void TProgressDisplay::showEvent(QShowEvent* event) {
    // The window is 200 x 80 outside; centred on the screen.
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(100, 40));
    }
    QDialog::showEvent(event);
}

void TProgressDisplay::ShowProgress() {
    show();
    RepaintProgress();
}

void TProgressDisplay::SetProgressText(const QString& text) { ProgressLabel->setText(text); }

void TProgressDisplay::RepaintProgress() {
    // The user-interface thread is blocked in the transaction: paint now.
    ProgressLabel->repaint();
    repaint();
    // A painted window is not yet a window on the screen: the window system maps and
    // exposes it with events of its own, and the paint reaches the screen with the
    // toolkit's update events. Those are let through at each frame; user input, timers
    // and sockets wait until the transaction has ended, so no handler can start in the
    // middle of it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
}

void TProgressDisplay::TransactionStarted() {
    if (!busy_) busy_ = std::make_unique<TBusyCursor>();
}

void TProgressDisplay::TransactionEnded() { busy_.reset(); }
