// talvik-register serve: the register's read-only web view on the register given.
#pragma once

#include <QStringList>
#include <QTextStream>

// Whether the arguments (without the program name) ask for serve.
bool IsServeCommand(const QStringList& arguments);
// Parses, starts and serves until SIGINT or SIGTERM; returns the exit status. The
// caller has made the application object (a QGuiApplication: the plot is drawn).
int RunServeCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
