// Failures that are not result codes: a file or folder operation that fails, a text
// that does not read as a number, a time stamp that is not a date. They are thrown
// where they are met and end the handler (or the batch command) that started the
// work; the front end shows their text once.
#pragma once

#include <stdexcept>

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
