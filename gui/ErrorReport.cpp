/*
 * Shows a thrown std::exception in one error box: RunHandler wraps a single callback, and
 * TalvikApplication::notify wraps every event the loop delivers; both report the error and return
 * false.
 */
#include "ErrorReport.h"

#include "Dialogs.h"

void ReportError(const std::exception& error) {
    // A TalvikError supplies its own text; any other exception's what() is decoded as local 8-bit
    // text.
    if (const auto* talvik = dynamic_cast<const TalvikError*>(&error))
        ActiveDialogs().ShowError(talvik->text());
    else
        ActiveDialogs().ShowError(QString::fromLocal8Bit(error.what()));
}

bool RunHandler(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        ReportError(error);
        return false;
    }
}

bool TalvikApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportError(error);
        return false;
    }
}
