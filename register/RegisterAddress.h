// Where the register lives: an SQLite file (by default DATA/register.sqlite beside the
// data files), or a PostgreSQL database that several PCs of a site share.
#pragma once

#include <utility>
#include <vector>

#include <QString>

struct TRegisterAddress {
    enum class TKind { SQLite, PostgreSQL };
    TKind Kind = TKind::SQLite;
    QString File;  // SQLite
    // PostgreSQL: libpq's settings as the address gives them, read by libpq's own parser
    // (what is left out libpq takes from PGHOST, PGUSER, ... or its defaults), and the
    // time-outs and keepalives this program adds where the address sets none.
    std::vector<std::pair<QString, QString>> Parameters;

    QString Parameter(const QString& keyword) const;  // empty when not given
    QString Text() const;                             // for messages: without the password
};

constexpr const char* RegisterEnvironmentVariable = "TALVIK_REGISTER";

// "postgresql://user:password@host:port/database?sslmode=require" (also
// "postgres://"; anything libpq takes as a URI), "sqlite:FILE" or a plain file name.
// Returns false with the reason for a text that names neither.
bool ParseRegisterAddress(const QString& text, TRegisterAddress& address, QString& error);

// The register of the data root: DATA/register.sqlite under the folder.
TRegisterAddress DefaultRegisterAddress(const QString& dataRootFolder);
