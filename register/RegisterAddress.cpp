#include "RegisterAddress.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>

QString TRegisterAddress::Text() const {
    if (Kind == TKind::SQLite) return QDir::toNativeSeparators(File);
    QString text = QStringLiteral("postgresql://");
    if (!User.isEmpty()) text += User + QLatin1Char('@');
    text += Host;
    if (Port >= 0) text += QLatin1Char(':') + QString::number(Port);
    text += QLatin1Char('/') + Database;
    return text;
}

bool ParseRegisterAddress(const QString& text, TRegisterAddress& address, QString& error) {
    address = TRegisterAddress{};
    if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid()) {
            error = QStringLiteral("'%1' is not a PostgreSQL address: %2").arg(text, url.errorString());
            return false;
        }
        address.Kind = TRegisterAddress::TKind::PostgreSQL;
        address.Host = url.host();
        address.Port = url.port(-1);
        address.User = url.userName();
        address.Password = url.password();
        address.Database = url.path().mid(1);
        // Further libpq settings (sslmode, connect_timeout, ...) as the driver takes them.
        QStringList options;
        bool timeoutGiven = qEnvironmentVariableIsSet("PGCONNECT_TIMEOUT");
        for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            options << key + QLatin1Char('=') + value;
            timeoutGiven = timeoutGiven || key == QLatin1String("connect_timeout");
        }
        // A server that cannot be reached (a host that drops the packets) would hold the
        // window for the system's TCP time-out, minutes; ten seconds tell the user sooner.
        if (!timeoutGiven) options << QStringLiteral("connect_timeout=10");
        address.Options = options.join(QLatin1Char(';'));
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
