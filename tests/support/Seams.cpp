/*
 * Installs and removes the seam doubles of SeamTest, and finds the source, build and scratch
 * folders of a test run.
 */
#include "Seams.h"

#include <QDir>

SeamTest::SeamTest() {
    SetActiveClock(&clock);
    SetActivePortProvider(&ports);
    SetActiveDialogs(&dialogs);
    SetRegional(RegionalForms::Fixed(QLatin1Char('.')));
}

SeamTest::~SeamTest() {
    // Cleared so nothing reaches the fixture's members once they are destroyed; the regional forms
    // go back to the fixed '.' a test may have changed.
    SetActiveClock(nullptr);
    SetActivePortProvider(nullptr);
    SetActiveDialogs(nullptr);
    SetRegional(RegionalForms::Fixed(QLatin1Char('.')));
}

QString SourceDir() {
    // An empty variable counts as unset.
    const QString fromEnvironment = QString::fromLocal8Bit(qgetenv("TALVIK_SOURCE_DIR"));
    return fromEnvironment.isEmpty() ? QStringLiteral(TALVIK_SOURCE_DIR_DEFAULT) : fromEnvironment;
}

QString BinaryDir() {
    const QString fromEnvironment = QString::fromLocal8Bit(qgetenv("TALVIK_BINARY_DIR"));
    return fromEnvironment.isEmpty() ? QStringLiteral(TALVIK_BINARY_DIR_DEFAULT) : fromEnvironment;
}

QString ScratchDir(const QString& name) {
    // One folder per test, so that tests run side by side never share one.
    QString test = QStringLiteral("outside-a-test");
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        test = QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(info->name());
    // gtest puts '/' into the names of parameterized tests; replacing it keeps the name one
    // folder.
    test.replace(QLatin1Char('/'), QLatin1Char('_'));
    QDir dir(BinaryDir() + QStringLiteral("/scratch/") + name + QLatin1Char('/') + test);
    // Removed and made again, so each run starts from an empty folder.
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir.absolutePath();
}
