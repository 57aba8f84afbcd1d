// The register's tables and their versions. An older register is brought up to date
// where writing is asked for (a scan, set, talvik-register init); reading never writes,
// so a report of an older or a newer register says so instead.
#pragma once

#include <QSqlDatabase>
#include <QString>

// The schema this program writes. A later version appends a step to the migrations and
// never edits one that has shipped; tests/golden/ keeps a register of every earlier
// version, filled by the program of its time.
constexpr int RegisterSchemaVersion = 4;

enum class TDialect { SQLite, PostgreSQL };

// The register's schema version; 0 when the database holds no register yet.
bool ReadSchemaVersion(const QSqlDatabase& db, TDialect dialect, int& version, QString& error);

// Why a register of this version cannot be used as asked; empty when it can. An older
// one can be written (it is brought up to date first), not read.
QString SchemaMismatch(int version, bool writing);

// Creates the tables or brings them from version from up to date, inside the caller's
// transaction; the measurements and sums are the caller's to rebuild when from > 0.
bool MigrateSchema(const QSqlDatabase& db, TDialect dialect, int from, QString& error);

// Text of an error as the database gave it.
class QSqlError;
QString ErrorText(const QSqlError& error);
