/*
 * Parses the serve command's options and checks that the listen address, the TLS files and the
 * kind of register agree. It opens the register once, so that an error is reported before serving
 * starts. It then starts the web server and hands each request to a pool of reading threads, whose
 * jobs answer through the one shared web view. The address it prints is built from the port the
 * listener reports.
 */
#include "ServeCommand.h"

#include <unistd.h>

#include <algorithm>
#include <thread>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include "RegisterPool.h"
#include "WebRegisterView.h"
#include "WebServer.h"
#include "platform/Translations.h"
#include "register/DoseRegister.h"
#include "register/RegisterCommandLine.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    // Gives L10n a static tr in the RegisterCommandLine context, so these texts share that
    // context's translations.
    Q_DECLARE_TR_FUNCTIONS(RegisterCommandLine)
};
}  // namespace

namespace {

constexpr unsigned short DefaultPort = 8470;
// Each reading thread keeps the answers it made, up to this much (the workers table of
// a thousand workers is some 400 KiB): at most eight threads stay well inside the
// memory a small server can give.
constexpr std::size_t PageCacheBytesPerReader = 16u << 20;

// "127.0.0.1:8470", "[::1]:8470", "0.0.0.0:443".
bool ParseListen(const QString& text, std::string& host, unsigned short& port) {
    static const QRegularExpression form(QStringLiteral("^(?:\\[([0-9A-Fa-f:.]+)\\]|([0-9.]+)):([0-9]{1,5})$"));
    const auto m = form.match(text);
    if (!m.hasMatch() || m.captured(3).toInt() > 65535) return false;
    host = (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toStdString();
    port = static_cast<unsigned short>(m.captured(3).toInt());
    return true;
}

}  // namespace

// Skips the word after --register so that an address is not taken for the command; the first other
// word not starting with '-' decides. For ["--register", "serve", "serve"], index 1 is skipped and
// index 2 answers true.
bool IsServeCommand(const QStringList& args) {
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--register")) {
            ++i;
            continue;
        }
        if (!args[i].startsWith(QLatin1Char('-'))) return args[i] == QLatin1String("serve");
    }
    return false;
}

int RunServeCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption registerOption(QStringLiteral("register"), QString(), QStringLiteral("ADDRESS"));
    const QCommandLineOption listen(QStringLiteral("listen"), QString(), QStringLiteral("ADDR:PORT"));
    const QCommandLineOption cert(QStringLiteral("tls-cert"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption key(QStringLiteral("tls-key"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption units(QStringLiteral("units"), QString(), QStringLiteral("si|us"));
    parser.addOptions({help, registerOption, listen, cert, key, units});
    const auto usage = [&](const QString& error) {
        err << "talvik-register: " << error << '\n'
            << L10n::tr("Try 'talvik-register --help' for more information.") << '\n';
        return RegisterExitUsage;
    };
    // The program name goes first because QCommandLineParser treats the first entry as the
    // program.
    if (!parser.parse(QStringList{QStringLiteral("talvik-register")} + arguments)) return usage(parser.errorText());
    if (parser.isSet(help)) {
        out << RegisterUsageText();
        return 0;
    }
    // Anything beyond the single word serve is a usage error, which names the second positional
    // argument.
    if (parser.positionalArguments() != QStringList{QStringLiteral("serve")})
        return usage(L10n::tr("serve takes no operand '%1'").arg(parser.positionalArguments().value(1)));

    TWebServerSetup server;
    server.Host = "127.0.0.1";
    server.Port = DefaultPort;
    if (parser.isSet(listen) && !ParseListen(parser.value(listen), server.Host, server.Port))
        return usage(
            L10n::tr("--listen takes ADDRESS:PORT (127.0.0.1:8470, [::1]:8470), not '%1'").arg(parser.value(listen)));
    server.TlsCertificate = parser.value(cert);
    server.TlsKey = parser.value(key);
    // Giving only one of the two is an error; giving neither means plain HTTP.
    if (server.TlsCertificate.isEmpty() != server.TlsKey.isEmpty())
        return usage(L10n::tr("--tls-cert and --tls-key go together"));
    TDisplayUnits pageUnits = TDisplayUnits::SI;
    if (parser.isSet(units) && !ParseUnits(parser.value(units), pageUnits))
        return usage(L10n::tr("--units takes si or us, not '%1'").arg(parser.value(units)));

    QString addressText = parser.value(registerOption);
    // The option wins over the environment variable; with neither, the default address derived
    // from the current folder is used.
    if (addressText.isEmpty()) addressText = qEnvironmentVariable(RegisterEnvironmentVariable);
    TRegisterAddress address = DefaultRegisterAddress(QDir::currentPath());
    QString error;
    if (!addressText.isEmpty() && !ParseRegisterAddress(addressText, address, error)) return usage(error);
    const bool site = address.Kind == TRegisterAddress::TKind::PostgreSQL;
    const bool loopback = IsLoopbackAddress(server.Host);
    if (!site && !loopback)
        return usage(L10n::tr("an SQLite register is served on the loopback address only (127.0.0.1 or ::1), "
                              "not %1")
                         .arg(QString::fromStdString(server.Host)));
    if (!loopback && server.TlsCertificate.isEmpty())
        return usage(
            L10n::tr("off the loopback address the register is served over TLS only: "
                     "give --tls-cert and --tls-key"));

    {
        // Said now rather than at the first request.
        TDoseRegister reg;
        // Opened and closed within this block only, so that an unreachable register ends the
        // command now with RegisterExitUnavailable.
        if (!reg.Open(address, TDoseRegister::TOpenMode::Read, error)) {
            err << "talvik-register: " << error << '\n';
            return RegisterExitUnavailable;
        }
    }

    TWebViewSetup view;
    view.Units = pageUnits;
    view.TranslationFolders = TranslationFolders();
    view.PostgreSQL = site;
    // A PostgreSQL site checks logins against its own roles; an SQLite register is guarded by a
    // random token instead.
    if (site)
        view.CheckPassword = PostgresPasswordCheck(address);
    else
        view.Token = RandomToken();
    TRegisterWebView web(view);
    TWebServer listener;
    // The pool ends before the server (declared after it): no answer is left on its way.
    if (!listener.Start(server, {}, error)) {
        err << "talvik-register: " << error << '\n';
        return RegisterExitUnavailable;
    }
    // One reading thread per core, at least two (a slow read does not hold up the
    // rest) and at most eight (each holds a connection to the site's server).
    const int readers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 8);
    // The pool's queue limit is the server's queued-request limit. Once it is full, Post returns
    // false, and the dispatch hands that result back to the server.
    TRegisterPool pool(address, readers, server.Limits.QueuedRequests, PageCacheBytesPerReader);
    listener.SetDispatch([&](TWebRequest request, std::function<void(TWebResponse)> done) {
        return pool.Post([&web, request = std::move(request), done = std::move(done)](
                             TDoseRegister* reg, TPageCache& cache, const QString& openError) {
            done(web.Answer(request, reg, &cache, openError));
        });
    });
    const QString host = QString::fromStdString(server.Host).contains(QLatin1Char(':'))
                             ? QStringLiteral("[%1]").arg(QString::fromStdString(server.Host))
                             : QString::fromStdString(server.Host);
    const QString base =
        QStringLiteral("%1://%2:%3/")
            .arg(server.TlsCertificate.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"), host)
            .arg(listener.Port());
    // The token goes to this terminal only: never into a file or a process list.
    if (site)
        out << L10n::tr("Serving the register %1 at %2").arg(address.Text(), base) << '\n';
    else
        out << L10n::tr("Serving the register %1 to this user at").arg(address.Text()) << "\n    " << base
            << "?token=" << QString::fromStdString(view.Token) << '\n';
    out << L10n::tr("Stop with Ctrl+C.") << '\n';
    out.flush();
    // Blocks here while serving; on return the pool is destroyed before the listener, and the
    // listener before web.
    listener.Run(true);
    return 0;
}
