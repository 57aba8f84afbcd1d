// The application's general error report. Failures that are not result codes (a
// file or folder operation that fails, a text that does not read as a number, a time
// stamp that is not a date) are thrown inside the handler that meets them; the
// handler ends there, its text is shown once in a modal error box, and the program
// goes on with the next event.
#pragma once

#include <functional>
#include <stdexcept>

#include <QApplication>
#include <QString>

class TalvikError : public std::runtime_error {
public:
    explicit TalvikError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// A text that is not a number, a time stamp that is not a date and time.
class ConversionError : public TalvikError {
public:
    using TalvikError::TalvikError;
};

// A folder or file that cannot be entered, created, written or closed.
class FileSystemError : public TalvikError {
public:
    using TalvikError::TalvikError;
};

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
