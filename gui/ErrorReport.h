// The application's general error report. Failures that are not result codes
// (platform/Errors.h) are thrown inside the handler that meets them; the handler ends
// there, its text is shown once in a modal error box, and the program goes on with
// the next event.
#pragma once

#include <functional>

#include <QApplication>

#include "platform/Errors.h"

// Shows the text of an error that ended a handler.
void ReportError(const std::exception& error);

// Runs a handler; an error it throws is reported and swallowed. Returns false when
// the handler ended with an error.
bool RunHandler(const std::function<void()>& handler);

// The event loop's last line of defence: an error escaping any event handler is
// reported instead of ending the program.
class TalvikApplication : public QApplication {
public:
    TalvikApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
