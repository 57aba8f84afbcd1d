// talvik-register: the dose register's command line.
#include <cstdio>

#include <QCoreApplication>
#include <QTextStream>

#include "RegisterCommandLine.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The arguments after the program's own name go to the parser, and the command's result
    // becomes the exit status.
    const int status = RunRegisterCommand(ParseRegisterCommandLine(app.arguments().mid(1)), out, err);
    out.flush();
    err.flush();
    return status;
}
