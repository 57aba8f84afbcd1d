#include "RegisterAddress.h"

#include <libpq-fe.h>

#include <memory>

#include <QCoreApplication>
#include <QDir>

namespace {

// A server that cannot be reached (a host that drops the packets) would hold a scan for
// the system's TCP time-out, minutes; a link that dies under a connection is noticed by
// the keepalives within about a minute instead of never.
const std::pair<const char*, const char*> Defaults[] = {
    {"connect_timeout", "10"},     {"keepalives", "1"},       {"keepalives_idle", "30"},
    {"keepalives_interval", "10"}, {"keepalives_count", "3"},
};

}  // namespace

QString TRegisterAddress::Parameter(const QString& keyword) const {
    for (const auto& [key, value] : Parameters)
        if (key == keyword) return value;
    return {};
}

QString TRegisterAddress::Text() const {
    if (Kind == TKind::SQLite) return QDir::toNativeSeparators(File);
    QString text = QStringLiteral("postgresql://");
    if (const QString user = Parameter(QStringLiteral("user")); !user.isEmpty()) text += user + QLatin1Char('@');
    text += Parameter(QStringLiteral("host"));
    if (const QString port = Parameter(QStringLiteral("port")); !port.isEmpty()) text += QLatin1Char(':') + port;
    return text + QLatin1Char('/') + Parameter(QStringLiteral("dbname"));
}

bool ParseRegisterAddress(const QString& text, TRegisterAddress& address, QString& error) {
    address = TRegisterAddress{};
    if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"))) {
        // libpq reads the address as every other PostgreSQL client does: a socket
        // folder as host (%2Fvar%2Frun%2Fpostgresql), several hosts, any setting.
        char* failure = nullptr;
        const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
            PQconninfoParse(text.toUtf8().constData(), &failure), PQconninfoFree);
        if (!options) {
            error = QCoreApplication::translate("Register", "'%1' is not a PostgreSQL address: %2")
                        .arg(text, failure ? QString::fromUtf8(failure).trimmed()
                                           : QCoreApplication::translate("Register", "out of memory"));
            PQfreemem(failure);
            return false;
        }
        address.Kind = TRegisterAddress::TKind::PostgreSQL;
        for (const PQconninfoOption* o = options.get(); o->keyword; ++o)
            if (o->val) address.Parameters.emplace_back(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
        for (const auto& [keyword, value] : Defaults) {
            const QString key = QString::fromLatin1(keyword);
            if (!address.Parameter(key).isEmpty()) continue;
            if (key == QLatin1String("connect_timeout") && qEnvironmentVariableIsSet("PGCONNECT_TIMEOUT")) continue;
            address.Parameters.emplace_back(key, QString::fromLatin1(value));
        }
        return true;
    }
    QString file = text;
    if (file.startsWith(QLatin1String("sqlite:"))) file = file.mid(7);
    if (file.isEmpty() || file.contains(QLatin1String("://"))) {
        error = QStringLiteral("'%1' is neither an SQLite file nor a postgresql:// address").arg(text);
        return false;
    }
    address.File = QDir::cleanPath(QDir::current().absoluteFilePath(file));
    return true;
}

TRegisterAddress DefaultRegisterAddress(const QString& dataRootFolder) {
    TRegisterAddress address;
    address.File = QDir::cleanPath(QDir(dataRootFolder).absoluteFilePath(QStringLiteral("DATA/register.sqlite")));
    return address;
}
