// Writes the register tests' fixture tree (three workers over six years, copies,
// damaged files) and a worker over the annual limit under the folder given, for the
// tests that drive the programs from outside (the browser's).
#include <cstdio>

#include <QCoreApplication>

#include "support/RegisterFixtures.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: talvik-test-register-tree FOLDER\n");
        return 64;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    BuildFixtureTree(root);
    AddWorkerOverTheAnnualLimit(root);
    return 0;
}
