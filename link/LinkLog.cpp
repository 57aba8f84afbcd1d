/*
 * Both categories are defined at info level, so the debug reasons LogFailure writes stay hidden
 * until LogVerbosely or QT_LOGGING_RULES turns them on; the line trace gets them regardless.
 */
#include "LinkLog.h"

#include "LineTrace.h"
#include "platform/Clock.h"

Q_LOGGING_CATEGORY(LogLink, "talvik.link", QtInfoMsg)
Q_LOGGING_CATEGORY(LogWireless, "talvik.wireless", QtInfoMsg)

void LogFailure(const QLoggingCategory& (*category)(), const QString& reason) {
    qCDebug(category).noquote() << reason;
    if (LineTrace* trace = ActiveLineTrace())
        trace->Note(ActiveClock().NowMs(), (QStringLiteral("error: ") + reason).toUtf8().constData());
}

QString Hex(int value, int digits) { return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper(); }

void LogVerbosely() { QLoggingCategory::setFilterRules(QStringLiteral("talvik.*.debug=true")); }
