// Who may do what in a register shared on a PostgreSQL server, decided by the server:
// group roles per register (named after its database), the privileges of each, and
// row-level security that lets a worker see only their own rows, through the mapping
// from login role to user ID the officer keeps (worker_logins). The client is never
// asked; a bug in it cannot show a row the server would refuse.
//
//   scanner   a PC that scans: writes files, measurements and the sums, reads them all
//   officer   reads everything, sets the investigation level, keeps worker_logins
//   auditor   reads everything, writes nothing
//   worker    reads the measurements, sums and files of their own user IDs, nothing of
//             other workers, no skipped file (its user ID could not be read, and its
//             path may name another worker's folder) and no folder a PC scans
//   web       a login with no rights of its own that may take the role of each officer,
//             auditor and worker (SET LOCAL ROLE per transaction), so that a web view
//             runs each person's queries as that person without keeping passwords
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

class TDoseRegister;

enum class TRoleKind { Scanner, Officer, Auditor, Worker, Web };

// "scanner", "officer", "auditor", "worker", "web"; nullopt for another word.
std::optional<TRoleKind> RoleKindNamed(const QString& word);
QStringList RoleKindNames();

// The register's group role of that kind: "<database>_<kind>".
QString GroupRoleName(const QString& database, TRoleKind kind);

// Sets up the group roles, privileges and policies (again, so that tables added since
// are covered), and gives the login role its kind; a worker is mapped to the user ID.
// The register must be open on PostgreSQL for writing, by its owner with the right to
// create roles. False with the server's reason.
bool GrantRole(TDoseRegister& reg, TRoleKind kind, const QString& role, std::optional<int> user, QString& error);
