#include "Seams.h"

#include <QDir>

SeamTest::SeamTest() {
    SetActiveClock(&clock);
    SetActivePortProvider(&ports);
    SetActiveDialogs(&dialogs);
    SetRegional(RegionalForms::Fixed(QLatin1Char('.')));
}

SeamTest::~SeamTest() {
    SetActiveClock(nullptr);
    SetActivePortProvider(nullptr);
    SetActiveDialogs(nullptr);
    SetRegional(RegionalForms::Fixed(QLatin1Char('.')));
}

QString SourceDir() { return QString::fromLocal8Bit(qgetenv("TALVIK_SOURCE_DIR")); }

QString ScratchDir(const QString& name) {
    QString root = QString::fromLocal8Bit(qgetenv("TALVIK_BINARY_DIR"));
    if (root.isEmpty()) root = QDir::tempPath();
    QDir dir(root + QStringLiteral("/scratch/") + name);
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir.absolutePath();
}
