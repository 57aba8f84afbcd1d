// Where the register lives: an SQLite file (by default DATA/register.sqlite beside the
// data files), or a PostgreSQL database that several PCs of a site share.
#pragma once

#include <QString>

struct TRegisterAddress {
    enum class TKind { SQLite, PostgreSQL };
    TKind Kind = TKind::SQLite;
    QString File;  // SQLite
    // PostgreSQL; what is left empty libpq takes from PGHOST, PGUSER, ... or its defaults.
    QString Host, User, Password, Database, Options;
    int Port = -1;

    QString Text() const;  // for messages: without the password
};

constexpr const char* RegisterEnvironmentVariable = "TALVIK_REGISTER";

// "postgresql://user:password@host:port/database?sslmode=require" (also
// "postgres://"), "sqlite:FILE" or a plain file name. Returns false with the reason
// for a text that names neither.
bool ParseRegisterAddress(const QString& text, TRegisterAddress& address, QString& error);

// The register of the data root: DATA/register.sqlite under the folder.
TRegisterAddress DefaultRegisterAddress(const QString& dataRootFolder);
