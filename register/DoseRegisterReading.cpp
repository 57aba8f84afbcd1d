// What the register holds, read: the skipped files, measurements that share a start,
// the sums per worker and year, one worker's measurements, the folders a PC adds and
// the site's investigation level (and the two settings written).
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "DoseRegister.h"

namespace {
const QString InvestigationLevelKey = QStringLiteral("investigation_level_msv");
}

bool TDoseRegister::SkippedFiles(std::vector<TSkippedFile>& files, QString& error) {
    files.clear();
    return Query(
        QStringLiteral("SELECT COALESCE(p.label, f.pc), f.path, f.skip_reason, f.pc FROM files f"
                       " LEFT JOIN pcs p ON p.id = f.pc WHERE f.skip_reason IS NOT NULL"
                       " ORDER BY COALESCE(p.label, f.pc), f.pc, f.path"),
        {},
        [&](const QSqlQuery& q) {
            files.push_back(
                {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
        },
        error);
}

bool TDoseRegister::SameStarts(std::vector<TSameStart>& starts, QString& error) {
    starts.clear();
    return Query(
        QStringLiteral("SELECT serial_number, %1, user_id FROM measurements WHERE sharing_start > 1"
                       " ORDER BY serial_number, start_time, user_id, file_id")
            .arg(TimeText(QStringLiteral("start_time"))),
        {},
        [&](const QSqlQuery& q) {
            const int serial = q.value(0).toInt();
            const QString start = q.value(1).toString();
            if (starts.empty() || starts.back().SerialNumber != serial || starts.back().Start != start)
                starts.push_back({serial, start, {}});
            starts.back().Users.push_back(q.value(2).toInt());
        },
        error);
}

bool TDoseRegister::YearSums(std::optional<int> user, std::optional<int> fromYear, std::optional<int> toYear,
                             std::vector<TWorkerYear>& rows, QString& error) {
    rows.clear();
    QStringList conditions;
    QVariantList values;
    if (user) {
        conditions << QStringLiteral("user_id = ?");
        values << *user;
    }
    if (fromYear) {
        conditions << QStringLiteral("year >= ?");
        values << *fromYear;
    }
    if (toYear) {
        conditions << QStringLiteral("year <= ?");
        values << *toYear;
    }
    return Query(
        QStringLiteral("SELECT user_id, year, measurements, alpha_usv, beta_usv, alpha_bdl, beta_bdl"
                       " FROM worker_years%1 ORDER BY user_id, year")
            .arg(conditions.isEmpty() ? QString()
                                      : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "))),
        values,
        [&](const QSqlQuery& q) {
            TWorkerYear row;
            row.UserId = q.value(0).toInt();
            row.Year = q.value(1).toInt();
            row.Measurements = q.value(2).toInt();
            row.AlphaUSv = q.value(3).toDouble();
            row.BetaUSv = q.value(4).toDouble();
            row.TotalUSv = row.AlphaUSv + row.BetaUSv;
            row.AlphaBelowLimit = q.value(5).toInt();
            row.BetaBelowLimit = q.value(6).toInt();
            rows.push_back(row);
        },
        error);
}

bool TDoseRegister::Years(std::optional<int> user, std::vector<int>& years, QString& error) {
    years.clear();
    QVariantList values;
    if (user) values << *user;
    return Query(
        QStringLiteral("SELECT DISTINCT year FROM worker_years%1 ORDER BY year DESC")
            .arg(user ? QStringLiteral(" WHERE user_id = ?") : QString()),
        values, [&](const QSqlQuery& q) { years.push_back(q.value(0).toInt()); }, error);
}

bool TDoseRegister::Measurements(int user, std::optional<int> year, std::vector<TWorkerMeasurement>& rows,
                                 QString& error) {
    rows.clear();
    // The PCs' names apart (a handful): the list reads one index that holds all it shows.
    QHash<QString, QString> labels;
    if (!Query(
            QStringLiteral("SELECT id, label FROM pcs"), {},
            [&](const QSqlQuery& q) { labels.insert(q.value(0).toString(), q.value(1).toString()); }, error))
        return false;
    QVariantList values{user};
    if (year) values << *year;
    return Query(
        QStringLiteral("SELECT user_id, %2, %3, year, serial_number, model, firmware, intervals,"
                       " alpha_usv, beta_usv, alpha_bdl, beta_bdl, pc, path, sharing_start FROM measurements"
                       " WHERE user_id = ?%1 ORDER BY year, start_time, serial_number, end_time")
            .arg(year ? QStringLiteral(" AND year = ?") : QString(), TimeText(QStringLiteral("start_time")),
                 TimeText(QStringLiteral("end_time"))),
        values,
        [&](const QSqlQuery& q) {
            TWorkerMeasurement row;
            row.UserId = q.value(0).toInt();
            row.Start = q.value(1).toString();
            row.End = q.value(2).toString();
            row.Year = q.value(3).toInt();
            row.SerialNumber = q.value(4).toInt();
            row.Model = q.value(5).toInt();
            row.Firmware = q.value(6).toInt();
            row.Intervals = q.value(7).toInt();
            row.AlphaUSv = q.value(8).toDouble();
            row.BetaUSv = q.value(9).toDouble();
            row.AlphaBelowLimit = q.value(10).toInt() != 0;
            row.BetaBelowLimit = q.value(11).toInt() != 0;
            row.Pc = q.value(12).toString();
            row.Host = labels.value(row.Pc, row.Pc);
            row.Path = q.value(13).toString();
            row.SharingStart = q.value(14).toInt();
            rows.push_back(row);
        },
        error);
}

bool TDoseRegister::AddedFolders(QStringList& folders, QString& error) {
    folders.clear();
    return Query(
        QStringLiteral("SELECT path FROM added_folders WHERE pc = ? ORDER BY path"), {pc_.Id},
        [&](const QSqlQuery& q) { folders << q.value(0).toString(); }, error);
}

bool TDoseRegister::SetAddedFolders(const QStringList& folders, QString& error) {
    if (!Writable(error)) return false;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    return InTransaction(
        [&](QString& reason) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("DELETE FROM added_folders WHERE pc = ?"));
            q.bindValue(0, pc_.Id);
            if (!q.exec()) {
                reason = ErrorText(q.lastError());
                return false;
            }
            q.prepare(QStringLiteral("INSERT INTO added_folders (pc, path) VALUES (?, ?) ON CONFLICT DO NOTHING"));
            for (const QString& folder : folders) {
                q.bindValue(0, pc_.Id);
                q.bindValue(1, folder);
                if (!q.exec()) {
                    reason = ErrorText(q.lastError());
                    return false;
                }
            }
            return true;
        },
        error);
}

bool TDoseRegister::InvestigationLevel(double& mSv, QString& error) {
    bool ok = false;
    mSv = DefaultInvestigationLevelMSv;
    const bool read = Query(
        QStringLiteral("SELECT value FROM register_info WHERE name = ?"), {InvestigationLevelKey},
        [&](const QSqlQuery& q) { mSv = q.value(0).toString().toDouble(&ok); }, error);
    if (!ok) mSv = DefaultInvestigationLevelMSv;
    return read;
}

bool TDoseRegister::ChangeStamp(QString& stamp, QString& error) {
    stamp.clear();
    return Query(
        postgres_ ? QStringLiteral("SELECT pg_current_snapshot()::text") : QStringLiteral("PRAGMA data_version"), {},
        [&](const QSqlQuery& q) { stamp = q.value(0).toString(); }, error);
}

bool TDoseRegister::SetInvestigationLevel(double mSv, QString& error) {
    if (!Writable(error)) return false;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    return InTransaction(
        [&](QString& reason) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE register_info SET value = ? WHERE name = ?"));
            q.bindValue(0, QLocale::c().toString(mSv, 'g', QLocale::FloatingPointShortest));
            q.bindValue(1, InvestigationLevelKey);
            if (q.exec()) return true;
            reason = ErrorText(q.lastError());
            return false;
        },
        error);
}
