// Why an exchange failed, told once at the place that found it: which check, what
// was expected and what came, in which frame of the reply to which request. Off by
// default; on with the program's --verbose or QT_LOGGING_RULES="talvik.*.debug=true".
// Whenever a line trace is kept, the reason is written into it as well, beside the
// bytes it explains.
#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(LogLink)      // talvik.link: frames, transactions, commands, downloads
Q_DECLARE_LOGGING_CATEGORY(LogWireless)  // talvik.wireless: the adapter's listing and addressing

void LogFailure(const QLoggingCategory& (*category)(), const QString& reason);

// A byte or word as the line trace shows it: upper-case hex, zero-padded.
QString Hex(int value, int digits = 2);

// Every talvik.* category's debug messages on.
void LogVerbosely();
