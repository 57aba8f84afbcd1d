// The leak check of the sanitized suite sees leaks made inside handlers. Its
// suppressions name allocations inside the system's libraries; one that names a
// library through which every handler runs (the toolkit's core, the event loop's
// glib) hides every leak of the program. The canary leaks twice and must be caught.
#include <gtest/gtest.h>

#include <QProcess>

#include "support/Seams.h"

namespace {

TEST(LeakCheck, ALeakInAHandlerIsReportedUnderTheSuppressions) {
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "leaks are checked in the sanitized build";
#endif
    QProcess canary;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1"));
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=%1/scripts/lsan.supp:print_suppressions=0").arg(SourceDir()));
    canary.setProcessEnvironment(environment);
    canary.start(BinaryDir() + QStringLiteral("/tests/leak_canary"), QStringList());
    ASSERT_TRUE(canary.waitForFinished(120000));
    const QString report = QString::fromLocal8Bit(canary.readAllStandardError());
    EXPECT_NE(canary.exitCode(), 0);
    EXPECT_TRUE(report.contains(QStringLiteral("LeakSanitizer: detected memory leaks"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("66096 byte(s)"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("4242 byte(s)"))) << report.toStdString();
}

}  // namespace
