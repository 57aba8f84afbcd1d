#include "ProgressDisplay.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include "Accessibility.h"
#include "platform/Clock.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(Download)
};
}  // namespace

TProgressDisplay::TProgressDisplay(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(L10n::tr("Data Download"));
    UseDesignPalette(this);
    // Nothing else may be clicked while the download runs.
    setWindowModality(Qt::ApplicationModal);
    MessageLabel = new QLabel(L10n::tr("Messages:"), this);
    ProgressLabel = new QLabel(QStringLiteral("-"), this);
    // Right-aligned: the total keeps its place while the count grows.
    ProgressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setTextVisible(false);
    Describe(ProgressBar, L10n::tr("Frames received"));
    TimeLeftLabel = new QLabel(this);
    CancelButton = new QPushButton(L10n::tr("Cancel"), this);
    // Enter must not stop a download by chance; Space or a click does.
    CancelButton->setAutoDefault(false);
    const QString hint = L10n::tr("Stop the download; the instrument keeps its data");
    CancelButton->setToolTip(hint);
    Describe(CancelButton, QString(), hint);
    connect(CancelButton, &QPushButton::clicked, this, [this] { RequestCancel(); });

    auto* top = new QHBoxLayout;
    top->addWidget(MessageLabel, 1);
    top->addWidget(ProgressLabel);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(TimeLeftLabel, 1);
    bottom->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ProgressBar);
    layout->addLayout(bottom);
    // Wide enough for the window manager to show the whole title beside its buttons,
    // and for the longest step and "frame 99999 of 99999".
    setFixedSize(360, sizeHint().height());
}

void TProgressDisplay::showEvent(QShowEvent* event) {
    if (QScreen* screen = QApplication::primaryScreen()) {
        QRect placed = frameGeometry();
        placed.moveCenter(screen->availableGeometry().center());
        move(placed.topLeft());
    }
    QDialog::showEvent(event);
}

void TProgressDisplay::closeEvent(QCloseEvent* event) {
    // The window goes when the download has ended; closing it asks for that.
    event->ignore();
    RequestCancel();
}

void TProgressDisplay::reject() { RequestCancel(); }

void TProgressDisplay::RequestCancel() {
    if (!downloading_ || cancelled_) return;
    cancelled_ = true;
    CancelButton->setEnabled(false);
    MessageLabel->setText(L10n::tr("Cancelling"));
    TimeLeftLabel->clear();
}

void TProgressDisplay::HandleEvents() {
    // Input reaches this window only (it is modal); timers and sockets wait until the
    // download has ended, so that no handler starts in the middle of it.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
}

void TProgressDisplay::Begin() {
    downloading_ = true;
    cancelled_ = false;
    CancelButton->setEnabled(true);
    MessageLabel->clear();
    ProgressLabel->clear();
    ProgressBar->setRange(0, 0);
    TimeLeftLabel->clear();
    // The pointer says busy, but the Cancel button can still be pressed.
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    show();
    activateWindow();
    // The window system maps and exposes a new window with events of its own: let them
    // through (briefly) so that the window is painted before the first request goes out.
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 250) {
        HandleEvents();
        QThread::msleep(5);
    }
    HandleEvents();
}

void TProgressDisplay::End() {
    hide();
    downloading_ = false;
    QGuiApplication::restoreOverrideCursor();
    HandleEvents();
}

void TProgressDisplay::Step(TTransferStep step) {
    if (cancelled_) return;
    MessageLabel->setText(TransferStepText(step));
    ProgressLabel->clear();
    ProgressBar->setRange(0, 0);
    TimeLeftLabel->clear();
    HandleEvents();
}

void TProgressDisplay::Frames(int received, int expected) {
    if (cancelled_) return;
    const int64_t now = ActiveClock().NowMs();
    if (received <= 1) firstFrameMs_ = now;
    if (expected > 0) {
        ProgressLabel->setText(L10n::tr("frame %1 of %2").arg(received).arg(expected));
        ProgressBar->setRange(0, expected);
        ProgressBar->setValue(received);
        // The pace so far, from the first frame on.
        TimeLeftLabel->setText(TimeLeftText(received - 1, expected - 1, now - firstFrameMs_));
    } else {
        ProgressLabel->setText(L10n::tr("frame %1").arg(received));
    }
    HandleEvents();
}

bool TProgressDisplay::Cancelled() {
    if (downloading_) HandleEvents();
    return cancelled_;
}

void TProgressDisplay::TransactionStarted() {
    if (!downloading_ && !busy_) busy_ = std::make_unique<TBusyCursor>();
}

void TProgressDisplay::TransactionEnded() { busy_.reset(); }
