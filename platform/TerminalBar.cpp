/*
 * Builds one progress line and draws it in place on a terminal, writing over it after a carriage
 * return. The constructor keeps the stream's descriptor only when it is a terminal, and Draw and
 * Clear do nothing otherwise. Draw redraws no more often than the clock allows and remembers how
 * long the shown line is, so that a shorter line is padded with blanks and Clear knows how much to
 * erase.
 */
#include "TerminalBar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include <QFile>

#include "Clock.h"

QString BarLine(const QString& label, int64_t done, int64_t total, const QString& detail, int columns) {
    constexpr int ShortestBar = 10;
    const int room = std::max(columns - 1, 0);
    QString line = label;
    // "label [bar] detail": the label gives way to the bar, which says the most.
    const int besides = static_cast<int>(detail.size()) + 4;
    // Example: 40 columns give room 39, and detail "3/10" makes besides 8; a 30-character label
    // leaves 39-8-30=1 for the bar, so labelRoom=21 and the label becomes 18 characters plus
    // "...", which leaves exactly 10 for the bar.
    if (total > 0 && room - besides - static_cast<int>(line.size()) < ShortestBar) {
        const int labelRoom = room - besides - ShortestBar;
        if (labelRoom >= 8) line = line.left(labelRoom - 3) + QStringLiteral("...");
    }
    const int barRoom = room - besides - static_cast<int>(line.size());
    if (total > 0 && barRoom >= ShortestBar) {
        const int width = std::min(barRoom, 40);
        // With done 3, total 10 and width 40 this fills 12; the clamp keeps a done above total or
        // below 0 inside the bar.
        const int64_t filled = std::clamp<int64_t>(done * width / total, 0, width);
        line += QStringLiteral(" [") + QString(static_cast<int>(filled), QLatin1Char('#')) +
                QString(width - static_cast<int>(filled), QLatin1Char('.')) + QLatin1Char(']');
    }
    if (!detail.isEmpty()) line += QLatin1Char(' ') + detail;
    return line.left(room);
}

TTerminalBar::TTerminalBar(QTextStream& stream) : stream_(stream) {
    // A stream made on stderr (QTextStream(stderr)) writes through a QFile on its descriptor.
    const auto* file = qobject_cast<const QFile*>(stream.device());
    const int fd = file ? file->handle() : -1;
    if (fd >= 0 && isatty(fd)) fd_ = fd;
}

int TTerminalBar::Columns() const {
    winsize size{};
    // When the size cannot be read, 80 columns are assumed.
    if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void TTerminalBar::Draw(const QString& label, int64_t done, int64_t total, const QString& detail) {
    if (!OnTerminal()) return;
    const int64_t now = ActiveClock().NowMs();
    // It is due when nothing is shown yet, when the label changed, when the last item is reached,
    // or when RedrawMs have passed.
    const bool due = shown_ == 0 || label != label_ || (total > 0 && done >= total) || now - drawnAtMs_ >= RedrawMs;
    if (!due) return;
    const QString line = BarLine(label, done, total, detail, Columns());
    // Blanks over what a longer line before left; no escape sequences, so that any
    // terminal shows it.
    const int blanks = std::max(shown_ - static_cast<int>(line.size()), 0);
    stream_ << '\r' << line << QString(blanks, QLatin1Char(' '));
    // Writing the line a second time brings the cursor back to its end rather than leaving it
    // after the blanks.
    if (blanks > 0) stream_ << '\r' << line;
    stream_.flush();
    shown_ = static_cast<int>(line.size());
    label_ = label;
    drawnAtMs_ = now;
}

void TTerminalBar::Clear() {
    if (!OnTerminal() || shown_ == 0) return;
    stream_ << '\r' << QString(shown_, QLatin1Char(' ')) << '\r';
    stream_.flush();
    shown_ = 0;
    label_.clear();
}
