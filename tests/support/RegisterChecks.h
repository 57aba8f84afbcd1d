// A look into the register's tables for the tests: the measurements that do not count
// from their best registered copy, the registered copies without a measurement, and
// the sums per worker and year that are not those of their measurements. And another
// writer holding an SQLite register.
#pragma once

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

inline QString RegisterInconsistencies(const QSqlDatabase& db) {
    QSqlQuery q(db);
    QString found;
    const auto count = [&](const QString& what, const QString& sql) {
        if (!q.exec(sql) || !q.next()) {
            found += what + QStringLiteral(": ") + q.lastError().text() + QLatin1Char('\n');
            return;
        }
        if (q.value(0).toLongLong() != 0) found += QStringLiteral("%1 %2\n").arg(q.value(0).toLongLong()).arg(what);
    };
    count(QStringLiteral("measurements that do not count from their best copy"),
          QStringLiteral("SELECT COUNT(*) FROM measurements m LEFT JOIN files f ON f.id = m.file_id"
                         " WHERE f.id IS NULL OR f.skip_reason IS NOT NULL OR f.serial_number <> m.serial_number"
                         " OR f.start_time <> m.start_time OR f.user_id <> m.user_id OR f.intervals <"
                         " (SELECT MAX(intervals) FROM files g WHERE g.serial_number = m.serial_number"
                         " AND g.start_time = m.start_time AND g.skip_reason IS NULL)"));
    count(QStringLiteral("registered files without their measurement"),
          QStringLiteral("SELECT COUNT(*) FROM files f WHERE f.skip_reason IS NULL AND NOT EXISTS"
                         " (SELECT 1 FROM measurements m WHERE m.serial_number = f.serial_number"
                         " AND m.start_time = f.start_time)"));
    count(QStringLiteral("sums of a worker and year that are not those of the measurements"),
          QStringLiteral("SELECT COUNT(*) FROM (SELECT user_id, year, COUNT(*) AS n, SUM(alpha_usv) AS a,"
                         " SUM(beta_usv) AS b, SUM(alpha_bdl) AS ab, SUM(beta_bdl) AS bb FROM measurements"
                         " GROUP BY user_id, year) g FULL OUTER JOIN worker_years w"
                         " ON w.user_id = g.user_id AND w.year = g.year"
                         " WHERE g.user_id IS NULL OR w.user_id IS NULL OR g.n <> w.measurements"
                         " OR abs(g.a - w.alpha_usv) > 1e-6 OR abs(g.b - w.beta_usv) > 1e-6"
                         " OR g.ab <> w.alpha_bdl OR g.bb <> w.beta_bdl"));
    return found;
}

// The counts of a scan's summary line ("21 data files: 16 read, 0 unchanged, 4 skipped
// (1 as before), 1 kept; 2 registered files not found: 2 forgotten, 0 kept"), and
// what of it does not add up; empty Problems when it does.
struct TScanLine {
    int Found = -1, Read = -1, Unchanged = -1, Skipped = -1, SkippedBefore = 0, Kept = -1;
    int NotFound = -1, Forgotten = -1, KeptNotFound = -1;
    QString Problems;
};
inline TScanLine ReadScanLine(const QString& line) {
    static const QRegularExpression form(QStringLiteral(
        "^(\\d+) data files?: (\\d+) read, (\\d+) unchanged, (\\d+) skipped(?: \\((\\d+) as before\\))?, (\\d+) kept; "
        "(\\d+) registered files? not found: (\\d+) forgotten, (\\d+) kept"));
    TScanLine counts;
    const QRegularExpressionMatch match = form.match(line);
    if (!match.hasMatch()) {
        counts.Problems = QStringLiteral("not a scan's summary: ") + line;
        return counts;
    }
    int* fields[] = {&counts.Found, &counts.Read,     &counts.Unchanged, &counts.Skipped,     &counts.SkippedBefore,
                     &counts.Kept,  &counts.NotFound, &counts.Forgotten, &counts.KeptNotFound};
    for (int i = 0; i < 9; ++i)
        if (!match.captured(i + 1).isEmpty()) *fields[i] = match.captured(i + 1).toInt();
    if (counts.Read + counts.Unchanged + counts.Skipped + counts.Kept != counts.Found)
        counts.Problems += QStringLiteral("the files found do not add up; ");
    if (counts.Forgotten + counts.KeptNotFound != counts.NotFound)
        counts.Problems += QStringLiteral("the files not found do not add up; ");
    if (counts.SkippedBefore > counts.Skipped) counts.Problems += QStringLiteral("more skipped before than skipped; ");
    return counts;
}

// Another program writing to an SQLite register: a write transaction is open on it
// from construction until the object goes (and then rolled back).
class TRegisterWriter {
public:
    explicit TRegisterWriter(const QString& file) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        db.setDatabaseName(file);
        holding_ = db.open() && Exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~TRegisterWriter() {
        Exec(QStringLiteral("ROLLBACK"));
        QSqlDatabase::database(Name, false).close();
        QSqlDatabase::removeDatabase(Name);
    }
    TRegisterWriter(const TRegisterWriter&) = delete;
    TRegisterWriter& operator=(const TRegisterWriter&) = delete;

    bool Holding() const { return holding_; }
    bool Exec(const QString& sql) { return QSqlQuery(QSqlDatabase::database(Name, false)).exec(sql); }

private:
    static inline const QString Name = QStringLiteral("another-writer");
    bool holding_ = false;
};
