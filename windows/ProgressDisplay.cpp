#include "ProgressDisplay.h"

#include <QApplication>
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
    // The user-interface thread is blocked in the transaction: paint now, without
    // running the event loop (which would re-enter the handlers).
    ProgressLabel->repaint();
    repaint();
}
