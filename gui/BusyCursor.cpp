#include "BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

// Without a toolkit application (a batch command before start-up) there is no
// pointer to change.
TBusyCursor::TBusyCursor() : shown_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (shown_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TBusyCursor::~TBusyCursor() {
    if (shown_) QGuiApplication::restoreOverrideCursor();
}
