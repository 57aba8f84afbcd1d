/*
 * Answers the register's web requests. Respond checks the method and serves the style sheet, then
 * settles who is asking before any register read: a session cookie, the one-PC start token, a
 * script's Authorization header, or the login form. With a session it opens a read-only
 * repeatable-read transaction under the person's role on PostgreSQL. It then looks for a kept
 * answer keyed by role, date, language, units and target, and otherwise routes the path through
 * ReadAnswer. ReadAnswer gives either a finished response (JSON, SVG, PDF) or titled page content,
 * which Framed wraps in the per-request frame; Answer adds the language Vary header around
 * Respond.
 */
#include "WebRegisterView.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSvgGenerator>
#include <QTranslator>
#include <QUrlQuery>

#include <libpq-fe.h>

#include "WebPages.h"
#include "register/DoseRegister.h"
#include "register/RegisterReport.h"
#include "register/RegisterStatement.h"
#include "registerwindow/CumulativeDosePlot.h"
#include "statement/DoseStatementPdf.h"

namespace {

// The session cookie carries the id sessions_.Open returns; the login cookie only ties the login
// form's CSRF value to one browser.
constexpr const char* SessionCookie = "talvik_session";
constexpr const char* LoginCookie = "talvik_login";
// Both the SVG size and its view box, so the drawing code always paints into a fixed 640 by 360
// area, whatever width the page shows it at.
constexpr int PlotWidth = 640, PlotHeight = 360;

struct TTarget {
    QString Path;
    QUrlQuery Query;
};

// Splits at the first '?': "/workers?year=2023" gives path "/workers" and query "year=2023"; with
// no '?', substr(0, npos) takes the whole target and the query stays empty.
TTarget SplitTarget(const std::string& target) {
    const auto mark = target.find('?');
    TTarget t;
    t.Path = QString::fromUtf8(target.substr(0, mark));
    if (mark != std::string::npos) t.Query = QUrlQuery(QString::fromUtf8(target.substr(mark + 1)));
    return t;
}

// application/x-www-form-urlencoded: '+' is a space.
QUrlQuery FormFields(const std::string& body) {
    // Turning '+' into %20 before parsing lets QUrlQuery decode it as a space, while a plus the
    // browser sent as %2B stays a plus: "role=a+b%2Bc" gives "a b+c".
    QString text = QString::fromUtf8(body);
    text.replace(QLatin1Char('+'), QLatin1String("%20"));
    return QUrlQuery(text);
}

// Values come fully decoded; an absent field and an empty one both give an empty string.
QString Field(const QUrlQuery& query, const char* name) {
    return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
}

// Walks the header item by item, skipping spaces and semicolons, and compares each item's start
// with "name=". For "a=1; talvik_session=xy" the second item matches and "xy" is returned. The
// first matching item wins, a name that merely ends in the key does not match, and absence gives
// an empty string.
std::string CookieValue(const std::string& header, const char* name) {
    const std::string key = std::string(name) + "=";
    std::size_t at = 0;
    while (at < header.size()) {
        while (at < header.size() && (header[at] == ' ' || header[at] == ';')) ++at;
        const std::size_t end = std::min(header.find(';', at), header.size());
        if (header.compare(at, key.size(), key) == 0) return header.substr(at + key.size(), end - at - key.size());
        at = end;
    }
    return {};
}

// Every cookie covers the whole site, is hidden from scripts, goes only over HTTPS and is not sent
// on requests from other sites; extra appends attributes, such as "; Max-Age=0" to delete one.
std::string CookieHeader(const char* name, const std::string& value, const char* extra = "") {
    return std::string(name) + "=" + value + "; Path=/; HttpOnly; Secure; SameSite=Strict" + extra;
}

// The request's own address with the other units: the link that switches them.
QString OtherUnitsTarget(const TTarget& target, const TWebReader& reader) {
    // Starts from the request's own query so year and user filters survive. The token is dropped
    // so a start address never ends up in a link, and any units item is replaced: with
    // reader.Units US the link asks for SI, any other units give US.
    QUrlQuery query = target.Query;
    query.removeAllQueryItems(QStringLiteral("units"));
    query.removeAllQueryItems(QStringLiteral("token"));
    query.addQueryItem(
        QStringLiteral("units"),
        QLatin1String(UnitsCode(reader.Units == TDisplayUnits::US ? TDisplayUnits::SI : TDisplayUnits::US)));
    return target.Path + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

// The frame is applied at once here, unlike PageAnswer content, which Framed wraps later.
TWebResponse Html(int status, const TPageFrame& frame, const QString& content) {
    TWebResponse r;
    r.Status = status;
    r.Body = Page(frame, content.toStdString());
    return r;
}

TWebResponse JsonAnswer(int status, const QByteArray& json) {
    TWebResponse r;
    r.Status = status;
    r.ContentType = "application/json";
    r.Body = json.toStdString();
    return r;
}

// 303 makes the browser follow with a GET, so a posted login or logout is not sent again on
// reload.
TWebResponse Redirect(const std::string& location) {
    TWebResponse r;
    r.Status = 303;
    r.Headers.emplace_back("Location", location);
    r.Body = {};
    return r;
}

// A number from a query: all digits, in range; nullopt when absent; false when not.
bool NumberParameter(const QUrlQuery& query, const char* name, int high, std::optional<int>& value) {
    // An empty text leaves value untouched and is accepted. Otherwise it must be one to five
    // digits and at most high: with high 9999, "2023" gives 2023, "20240" fails on range, "-1"
    // fails the pattern, and "0042" gives 42.
    const QString text = Field(query, name);
    if (text.isEmpty()) return true;
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(text).hasMatch() || text.toInt() > high) return false;
    value = text.toInt();
    return true;
}

// The toolkit's fonts are shared by the threads; one drawing at a time.
std::mutex Painting;

// Holds Painting for the whole drawing; the statement PDF below takes the same lock.
QByteArray PlotSvg(const TDosePlotData& data, const TWebReader& reader) {
    std::lock_guard lock(Painting);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(PlotWidth, PlotHeight));
    generator.setViewBox(QRect(0, 0, PlotWidth, PlotHeight));
    generator.setResolution(96);  // CSS pixels: the SVG is as wide as the page gives it room
    generator.setTitle(reader.Text(QT_TRANSLATE_NOOP("WebView", "Cumulative dose")));
    generator.setDescription(CumulativeDoseDescription(data));
    {
        // The painter lives in its own block so that it ends painting, and the generator finishes
        // its output, before the buffer's bytes are taken below.
        QPainter painter(&generator);
        PaintCumulativeDose(painter, PlotWidth, PlotHeight, data);
    }
    return buffer.data();
}

// A finished response with no page title: Framed passes it through unchanged, as for JSON, SVG and
// PDF.
TRenderedAnswer Answered(TWebResponse response) { return {std::move(response), std::nullopt}; }

// A page's content; the frame comes around it for each request.
TRenderedAnswer PageAnswer(int status, const QString& title, const QString& content) {
    // The body holds only the content, and PageTitle marks it for framing. This is what the cache
    // keeps, so a kept page gets the current request's role and logout CSRF when it is framed.
    TRenderedAnswer a;
    a.Response.Status = status;
    a.Response.Body = content.toStdString();
    a.PageTitle = title;
    return a;
}

// Copies the answer; only when it has a title is the body replaced by the whole page, with that
// title set in a copy of the frame.
TWebResponse Framed(const TRenderedAnswer& answer, const TPageFrame& frame) {
    TWebResponse r = answer.Response;
    if (answer.PageTitle) {
        TPageFrame f = frame;
        f.Title = *answer.PageTitle;
        r.Body = Page(f, answer.Response.Body);
    }
    return r;
}

TRenderedAnswer NotFoundAnswer(bool api, const TWebReader& reader) {
    return api ? Answered(JsonAnswer(404, ErrorJson(QStringLiteral("not found"))))
               : PageAnswer(404, reader.Text(QT_TRANSLATE_NOOP("WebView", "Not found")), NotFound(reader));
}

// The API speaks English to scripts; a page the reader's language.
TRenderedAnswer Failed(bool api, const QString& reason, const TWebReader& reader) {
    // The text is marked for translation but used untranslated for the API, so scripts get the
    // English sentence with the reason filled in, while pages get reader.Text's translation.
    const char* text = QT_TRANSLATE_NOOP("WebView", "The register could not be read: %1");
    if (api) return Answered(JsonAnswer(500, ErrorJson(QString::fromUtf8(text).arg(reason))));
    const QString title = reader.Text(QT_TRANSLATE_NOOP("WebView", "Not available"));
    return PageAnswer(500, title, Message(title, reader.Text(text).arg(reason)));
}

// text is a translation key: the API sends it as it is, and pages show it translated.
TRenderedAnswer BadRequest(bool api, const char* text, const TWebReader& reader) {
    if (api) return Answered(JsonAnswer(400, ErrorJson(QString::fromUtf8(text))));
    const QString title = reader.Text(QT_TRANSLATE_NOOP("WebView", "Bad request"));
    return PageAnswer(400, title, Message(title, reader.Text(text)));
}

// Checks the query numbers first, then reads the investigation level that every view needs, then
// matches the path: the workers list, one worker (page, JSON, plot or statement), skipped files,
// or not found. Each read failure becomes Failed with the register's message.
TRenderedAnswer ReadAnswer(const TTarget& target, bool api, TDoseRegister& reg, const TWebReader& reader) {
    const QString& path = target.Path;
    std::optional<int> year, user;
    // Both filters are checked before any read, for any path: year at most 9999, user at most
    // 65535.
    if (!NumberParameter(target.Query, "year", 9999, year) || !NumberParameter(target.Query, "user", 65535, user))
        return BadRequest(api, QT_TRANSLATE_NOOP("WebView", "year and user are whole numbers"), reader);
    QString error;
    double level = DefaultInvestigationLevelMSv;
    if (!reg.InvestigationLevel(level, error)) return Failed(api, error, reader);

    // Matches "/workers/12", "/api/v1/workers/12", "/workers/12/plot-2023.svg" and
    // ".../statement-2023.pdf"; captures are id, kind, year and extension. Kind and extension are
    // matched separately, so "plot-2023.pdf" matches here and is turned away below.
    static const QRegularExpression workerPath(
        QStringLiteral("^/(?:api/v1/)?workers/([0-9]{1,5})(?:/(plot|statement)-([0-9]{4})\\.(svg|pdf))?$"));
    const auto worker = workerPath.match(path);

    if (path == QLatin1String("/workers") || path == QLatin1String("/api/v1/workers")) {
        std::vector<TWorkerYear> rows;
        if (api) {
            // The API gets every row the optional user and year filters allow, not only one year.
            if (!ReadReport(reg, user, year, level, rows, error)) return Failed(api, error, reader);
            return Answered(JsonAnswer(200, WorkersJson(rows, level)));
        }
        // The page shows one year: the years for its choice come from their own small
        // query, and only the five years that year's sums need are read.
        TWorkersView view;
        view.User = user;
        view.InvestigationLevelMSv = level;
        if (!reg.Years(user, view.Years, error)) return Failed(api, error, reader);
        // With no year asked, the newest year is shown, since Years is newest first; a register
        // with no years shows 0.
        view.Year = year.value_or(view.Years.empty() ? 0 : view.Years.front());
        // A year asked for but not in the register is still put at the front of the choice, so the
        // page shows it with no rows.
        if (year && std::find(view.Years.begin(), view.Years.end(), *year) == view.Years.end())
            view.Years.insert(view.Years.begin(), *year);
        // Years is empty only when the register has none and no year was asked; then nothing is
        // read and the table gets no rows.
        if (!view.Years.empty() && !ReadReport(reg, user, view.Year, level, rows, error))
            return Failed(api, error, reader);
        view.Rows = std::move(rows);
        return PageAnswer(200, reader.Text(QT_TRANSLATE_NOOP("WebView", "Workers")), WorkersTable(view, reader));
    }
    // The pattern allows five digits, so ids up to 99999 match; above 65535 the path falls through
    // to not found.
    if (worker.hasMatch() && worker.captured(1).toInt() <= 65535) {
        const int id = worker.captured(1).toInt();
        const bool plot = worker.captured(2) == QLatin1String("plot") && worker.captured(4) == QLatin1String("svg");
        const bool statement =
            worker.captured(2) == QLatin1String("statement") && worker.captured(4) == QLatin1String("pdf");
        // A suffix is for pages only: on the API, or with a kind and extension that do not pair,
        // the answer is 404.
        if (!worker.captured(2).isEmpty() && (api || !(plot || statement))) return NotFoundAnswer(api, reader);
        // The year in a plot or statement file name replaces any year query.
        if (plot || statement) year = worker.captured(3).toInt();
        std::vector<TWorkerYear> years;
        // All the worker's years are read, oldest first, for the year links and to check that the
        // shown year exists.
        if (!ReadReport(reg, id, std::nullopt, level, years, error)) return Failed(api, error, reader);
        // A worker the reader may not see is as absent as one who is not there.
        if (years.empty()) return NotFoundAnswer(api, reader);
        // The default is the last, newest year. A year the worker has no row for answers 404
        // rather than an empty page or file.
        const int shown = year.value_or(years.back().Year);
        if (std::none_of(years.begin(), years.end(), [&](const TWorkerYear& r) { return r.Year == shown; }))
            return NotFoundAnswer(api, reader);
        std::vector<TWorkerMeasurement> measurements;
        // The API gets the year as asked, possibly none; pages, plots and statements get only the
        // shown year.
        if (!reg.Measurements(id, api ? year : std::optional<int>(shown), measurements, error))
            return Failed(api, error, reader);
        if (api) return Answered(JsonAnswer(200, WorkerJson(id, years, measurements, level)));
        TDosePlotData data;
        data.UserId = id;
        data.Year = shown;
        data.Measurements = std::move(measurements);
        // The level is kept in mSv and the plot takes µSv: 6 mSv becomes 6000.
        data.InvestigationLevelUSv = level * 1000;
        data.Units = reader.Units;
        const TReaderLanguage forms = reader.Forms();
        // data points at the local forms, so data must not outlive this call; each use of it below
        // runs before the return.
        data.Language = &forms;
        // The drawing depends on today's date, which is why the cache key in Respond includes the
        // date.
        data.Today = QDate::currentDate();
        if (plot) {
            TWebResponse r;
            r.ContentType = "image/svg+xml";
            r.Body = PlotSvg(data, reader).toStdString();
            return Answered(std::move(r));
        }
        if (statement) {
            TDoseStatement document;
            // The statement takes the current time as its own moment, which is why Respond never
            // caches a .pdf path.
            if (!ReadDoseStatement(reg, id, shown, QDateTime::currentDateTime(), document, error))
                return Failed(api, error, reader);
            QByteArray pdf;
            {
                // PDF drawing also uses the toolkit's fonts, so it takes the same lock as PlotSvg.
                std::lock_guard lock(Painting);
                pdf = DoseStatementPdf(document);
            }
            TWebResponse r;
            r.ContentType = "application/pdf";
            r.Headers.emplace_back("Content-Disposition",
                                   "attachment; filename=\"" + DoseStatementFileName(id, shown).toStdString() + "\"");
            r.Body = pdf.toStdString();
            return Answered(std::move(r));
        }
        TWorkerView view;
        view.UserId = id;
        view.Years = std::move(years);
        view.Year = shown;
        view.InvestigationLevelMSv = level;
        // Described before the measurements are moved out of data on the next line.
        view.PlotDescription = CumulativeDoseDescription(data);
        view.Measurements = std::move(data.Measurements);
        return PageAnswer(200, reader.Text(QT_TRANSLATE_NOOP("WebView", "User %1")).arg(id), WorkerPage(view, reader));
    }
    if (path == QLatin1String("/skipped") || path == QLatin1String("/api/v1/skipped-files")) {
        std::vector<TSkippedFile> files;
        if (!reg.SkippedFiles(files, error)) return Failed(api, error, reader);
        return api ? Answered(JsonAnswer(200, SkippedFilesJson(files)))
                   : PageAnswer(200, reader.Text(QT_TRANSLATE_NOOP("WebView", "Skipped files")),
                                SkippedFilesPage(files, reader));
    }
    return NotFoundAnswer(api, reader);
}

}  // namespace

// Doubles each '"' and wraps the result in quotes, so a role name is always one identifier: a"b
// becomes "a""b".
QString QuotedIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The returned check tries to connect as the given role with the given password, using the
// register address's other settings. The address is copied into the closure, so the check stays
// usable after the caller's address is gone.
TPasswordCheck PostgresPasswordCheck(const TRegisterAddress& address) {
    return [address](const QString& role, const QString& password, QString& error) {
        std::vector<std::pair<std::string, std::string>> settings;
        for (const auto& [key, value] : address.Parameters) {
            // The server's own credentials stay out of it: its password file, its
            // client certificate, its user.
            if (key == QLatin1String("user") || key == QLatin1String("password") || key == QLatin1String("passfile") ||
                key == QLatin1String("sslcert") || key == QLatin1String("sslkey") || key == QLatin1String("service"))
                continue;
            settings.emplace_back(key.toStdString(), value.toStdString());
        }
        // Name and password come from the login; a passfile of /dev/null keeps a password file
        // from supplying one, and the attempt gives up after 10 seconds.
        settings.emplace_back("user", role.toStdString());
        settings.emplace_back("password", password.toStdString());
        settings.emplace_back("passfile", "/dev/null");
        settings.emplace_back("connect_timeout", "10");
        // The pointers point into settings' strings, which are not changed until after
        // PQconnectdbParams; both arrays end with a null pointer, as libpq requires.
        std::vector<const char*> keys, values;
        for (const auto& [key, value] : settings) {
            keys.push_back(key.c_str());
            values.push_back(value.c_str());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        // With expand_dbname 0, a dbname value is taken as a plain name, not parsed as a
        // connection string that could bring in further settings.
        PGconn* connection = PQconnectdbParams(keys.data(), values.data(), 0);
        // Only a password proves who it is: a connection the server let in without one
        // (trust, peer as the server's own user) logs nobody in.
        const bool ok = PQstatus(connection) == CONNECTION_OK && PQconnectionUsedPassword(connection);
        // error is set only when the connection failed; a connection made without a password
        // returns false with error left as it was.
        if (!ok && PQstatus(connection) != CONNECTION_OK)
            error = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
        // Called whether or not the connection succeeded, since libpq allocates the object either
        // way.
        PQfinish(connection);
        // The copied settings, name and password among them, are replaced by empty strings before
        // returning.
        std::fill(settings.begin(), settings.end(), std::pair<std::string, std::string>{});
        return ok;
    };
}

// german_ is loaded from setup_, not from setup, which has already been moved from.
TRegisterWebView::TRegisterWebView(TWebViewSetup setup)
    : setup_(std::move(setup)), german_(LoadGermanTranslation(setup_.TranslationFolders)) {}

TRegisterWebView::~TRegisterWebView() = default;

TWebResponse TRegisterWebView::Answer(const TWebRequest& request, TDoseRegister* reg, TPageCache* cache,
                                      const QString& openError) {
    TWebResponse r = Respond(request, reg, cache, openError);
    // A page's words follow the browser's language: a cache between must keep each apart.
    if (r.ContentType.rfind("text/html", 0) == 0) r.Headers.emplace_back("Vary", "Accept-Language");
    return r;
}

// Order matters: method check, style sheet, POST restriction, then identity (token, Authorization,
// login, logout); only a request with a session reaches the register.
TWebResponse TRegisterWebView::Respond(const TWebRequest& request, TDoseRegister* reg, TPageCache* cache,
                                       const QString& openError) {
    const TTarget target = SplitTarget(request.Target);
    const QString& path = target.Path;
    // Any path under /api/ gets JSON errors and no redirects.
    const bool api = path.startsWith(QLatin1String("/api/"));
    const bool post = request.Method == "POST";
    TWebReader reader;
    // Language comes from Accept-Language; units come from the setup unless a units query item
    // overrides them.
    reader.Language = PreferredLanguage(request.AcceptLanguage);
    reader.Units = setup_.Units;
    reader.German = german_.get();
    const bool unitsGiven = target.Query.hasQueryItem(QStringLiteral("units"));
    // No units item counts as known; a given one is known only if ParseUnits accepts it.
    const bool unitsKnown = !unitsGiven || ParseUnits(Field(target.Query, "units"), reader.Units);
    const auto titled = [&](const char* title) {
        TPageFrame frame;
        // An empty title text gives an empty frame title.
        frame.Title = *title ? reader.Text(title) : QString();
        frame.Reader = reader;
        frame.OtherUnits = OtherUnitsTarget(target, reader);
        return frame;
    };
    // Where a request that opens a session goes on to: the workers, in the units asked.
    const std::string workers = unitsGiven && unitsKnown ? "/workers?" + reader.UnitsQuery().toStdString() : "/workers";
    const QString notAllowed = reader.Text(QT_TRANSLATE_NOOP("WebView", "Not allowed"));
    // Only GET and POST pass; anything else gets 405 with an Allow header.
    if (request.Method != "GET" && !post) {
        TWebResponse r = Html(405, titled(QT_TRANSLATE_NOOP("WebView", "Not allowed")), Message(notAllowed, {}));
        r.Headers.emplace_back("Allow", "GET, HEAD, POST");
        return r;
    }
    // The style sheet needs no session and is marked not personal, so it is served before any
    // identity check.
    if (path == QLatin1String("/style.css") && !post) {
        TWebResponse r;
        r.ContentType = "text/css; charset=utf-8";
        r.Body = StyleSheet().toStdString();
        r.Personal = false;
        return r;
    }
    // POST is accepted only for login and logout.
    if (post && path != QLatin1String("/login") && path != QLatin1String("/logout"))
        return Html(405, titled(QT_TRANSLATE_NOOP("WebView", "Not allowed")), Message(notAllowed, {}));

    const std::string sessionId = CookieValue(request.Cookies, SessionCookie);
    // Use gives a session only for an id it knows; an unknown one leaves session empty.
    std::optional<TWebSession> session = sessionId.empty() ? std::nullopt : sessions_.Use(sessionId);
    const char* tooManyText =
        QT_TRANSLATE_NOOP("WebView", "Too many failed attempts from this address: try again in %1 s.");
    // A page answer also carries Retry-After with the same number of seconds.
    const auto tooMany = [&](int seconds) {
        if (api) return JsonAnswer(429, ErrorJson(QString::fromUtf8(tooManyText).arg(seconds)));
        TWebResponse r =
            Html(429, titled(QT_TRANSLATE_NOOP("WebView", "Wait")),
                 Message(reader.Text(QT_TRANSLATE_NOOP("WebView", "Wait")), reader.Text(tooManyText).arg(seconds)));
        r.Headers.emplace_back("Retry-After", std::to_string(seconds));
        return r;
    };

    // One PC: the start's token opens a session and leaves the address at once.
    if (!setup_.PostgreSQL && target.Query.hasQueryItem(QStringLiteral("token")) && !post) {
        if (const int wait = sessions_.WaitSeconds(request.Peer)) return tooMany(wait);
        if (!SameSecret(Field(target.Query, "token").toStdString(), setup_.Token)) {
            sessions_.LoginFailed(request.Peer);
            return Html(403, titled(QT_TRANSLATE_NOOP("WebView", "Open the register")), HowToOpen(reader));
        }
        sessions_.LoginSucceeded(request.Peer);
        TWebResponse r = Redirect(workers);
        // The session has an empty role; the redirect takes the token out of the address bar.
        r.Headers.emplace_back("Set-Cookie", CookieHeader(SessionCookie, sessions_.Open(QString())));
        return r;
    }

    // Scripts: the API also takes the token (one PC) or a role and password (a site),
    // for the one request.
    if (api && !session && !request.Authorization.empty()) {
        if (const int wait = sessions_.WaitSeconds(request.Peer)) return tooMany(wait);
        const std::string& a = request.Authorization;
        // "Bearer " is 7 characters, so substr(7) is the token; a Bearer header on PostgreSQL or
        // Basic on SQLite gives no session.
        if (!setup_.PostgreSQL && a.rfind("Bearer ", 0) == 0 && SameSecret(a.substr(7), setup_.Token)) {
            session = TWebSession{};
        } else if (setup_.PostgreSQL && a.rfind("Basic ", 0) == 0 && setup_.CheckPassword) {
            // A decoded "ana:pw:x" splits at the first colon: role "ana", password "pw:x". colon >
            // 0 turns away an empty name and a pair with no colon.
            const QByteArray pair = QByteArray::fromBase64(QByteArray::fromStdString(a.substr(6)));
            const qsizetype colon = pair.indexOf(':');
            QString reason;
            if (colon > 0 && setup_.CheckPassword(QString::fromUtf8(pair.left(colon)),
                                                  QString::fromUtf8(pair.mid(colon + 1)), reason))
                session = TWebSession{QString::fromUtf8(pair.left(colon)), {}, {}};
        }
        // Any header that gave no session counts as a failed attempt from this address.
        if (!session) sessions_.LoginFailed(request.Peer);
    }

    if (path == QLatin1String("/login")) {
        // SQLite has no login form: it shows how to open the register.
        if (!setup_.PostgreSQL)
            return Html(200, titled(QT_TRANSLATE_NOOP("WebView", "Open the register")), HowToOpen(reader));
        std::string loginCookie = CookieValue(request.Cookies, LoginCookie);
        // A login cookie of any length but 64 is treated as absent and replaced by a new random
        // token, which the form response sets.
        const bool fresh = loginCookie.size() != 64;
        if (fresh) loginCookie = RandomToken();
        const auto form = [&](int status, const QString& role, const QString& message) {
            TWebResponse r = Html(status, titled(QT_TRANSLATE_NOOP("WebView", "Log in")),
                                  LoginForm(reader, sessions_.LoginCsrf(loginCookie), role, message));
            if (fresh) r.Headers.emplace_back("Set-Cookie", CookieHeader(LoginCookie, loginCookie));
            return r;
        };
        // On GET, a reader already logged in goes straight on to the workers.
        if (!post) return session ? Redirect(workers) : form(200, QString(), QString());
        const QUrlQuery fields = FormFields(request.Body);
        // A fresh cookie means this browser had no form; that or a wrong CSRF value shows the form
        // again with 403, without counting a failed attempt.
        if (fresh || !SameSecret(Field(fields, "csrf").toStdString(), sessions_.LoginCsrf(loginCookie)))
            return form(403, QString(),
                        reader.Text(QT_TRANSLATE_NOOP("WebView", "The form had expired: log in again.")));
        const QString role = Field(fields, "role").trimmed();
        // Checked after the CSRF value and before the password, so no password check runs while
        // the address must wait; the typed role is kept in the form.
        if (const int wait = sessions_.WaitSeconds(request.Peer))
            return form(429, role, reader.Text(tooManyText).arg(wait));
        QString reason;
        // After trimming, an empty role, one with a NUL character, or a missing check all count
        // like a wrong password.
        if (role.isEmpty() || role.contains(QChar(0)) || !setup_.CheckPassword ||
            !setup_.CheckPassword(role, Field(fields, "password"), reason)) {
            sessions_.LoginFailed(request.Peer);
            return form(401, role, reader.Text(QT_TRANSLATE_NOOP("WebView", "The name or the password is wrong.")));
        }
        sessions_.LoginSucceeded(request.Peer);
        // Any earlier session is closed and a new id is issued, so the session cookie changes with
        // each login.
        if (session) sessions_.Close(sessionId);
        TWebResponse r = Redirect(workers);
        r.Headers.emplace_back("Set-Cookie", CookieHeader(SessionCookie, sessions_.Open(role)));
        return r;
    }
    if (path == QLatin1String("/logout") && post) {
        // Logout needs the session's own CSRF value from the form; otherwise it answers 403 and
        // the session stays open.
        if (!session || !SameSecret(Field(FormFields(request.Body), "csrf").toStdString(), session->Csrf))
            return Html(403, titled(QT_TRANSLATE_NOOP("WebView", "Not allowed")), Message(notAllowed, {}));
        sessions_.Close(sessionId);
        TWebResponse r = Redirect(setup_.PostgreSQL ? "/login" : "/");
        // An empty value with Max-Age=0 makes the browser drop the cookie.
        r.Headers.emplace_back("Set-Cookie", CookieHeader(SessionCookie, "", "; Max-Age=0"));
        return r;
    }

    // Without a session: the API gets a 401 JSON error, PostgreSQL pages go to the login keeping
    // valid units, and SQLite pages explain how to open.
    if (!session) {
        if (api) return JsonAnswer(401, ErrorJson(QStringLiteral("log in first")));
        if (setup_.PostgreSQL)
            return Redirect(unitsGiven && unitsKnown ? "/login?" + reader.UnitsQuery().toStdString() : "/login");
        return Html(401, titled(QT_TRANSLATE_NOOP("WebView", "Open the register")), HowToOpen(reader));
    }
    // Logged-in pages carry the role and the CSRF value for the logout form; Framed fills in the
    // title.
    TPageFrame frame = titled("");
    frame.Role = session->Role;
    frame.Csrf = session->Csrf;
    if (path == QLatin1String("/")) return Redirect(workers);
    // Only pages refuse unknown units; API requests go on.
    if (!unitsKnown && !api)
        return Framed(BadRequest(api, QT_TRANSLATE_NOOP("WebView", "units is si or us"), reader), frame);
    // A null reg means the register could not be opened, and openError says why.
    if (!reg) return Framed(Failed(api, openError, reader), frame);

    // On a site's server the person's own role reads, inside a transaction that ends
    // with the request; nothing is written. Every read of the request sees the snapshot
    // the transaction takes first (repeatable read): a page shows one state of the
    // register, and that snapshot is the stamp a kept answer is checked against.
    QSqlDatabase db = QSqlDatabase::database(reg->ConnectionName(), false);
    // Rolls back when the scope ends, on every return below including success; nothing is written,
    // so the rollback just ends the transaction. Declared after db, so it is destroyed before db.
    struct TRoleScope {
        QSqlDatabase& Db;
        bool Open = false;
        ~TRoleScope() {
            if (Open) QSqlQuery(Db).exec(QStringLiteral("ROLLBACK"));
        }
    } scope{db};
    if (setup_.PostgreSQL) {
        QSqlQuery q(db);
        scope.Open = q.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        // SET LOCAL lasts only until the transaction ends, so the role does not stay on the
        // connection. If BEGIN failed, Open stays false and no rollback is sent.
        if (!scope.Open || !q.exec(QStringLiteral("SET LOCAL ROLE ") + QuotedIdentifier(session->Role)))
            return Framed(Failed(api, q.lastError().text(), reader), frame);
    }

    // The answer made before, while the register is as it was then; never a statement,
    // which names the moment it was made.
    QString stamp, error;
    // An empty key means the cache is not used. The key's lines are role, today's date, language
    // and units code, then the whole target, so answers are shared only by the same role, day,
    // language, units and address.
    std::string key;
    if (cache && !path.endsWith(QLatin1String(".pdf"))) {
        // A failure to read the stamp fails the request rather than skipping the cache.
        if (!reg->ChangeStamp(stamp, error)) return Framed(Failed(api, error, reader), frame);
        // The language comes from a header, not the address; the units have a default.
        key = session->Role.toStdString() + '\n' + QDate::currentDate().toString(Qt::ISODate).toStdString() + '\n' +
              reader.LanguageCode() + ' ' + UnitsCode(reader.Units) + '\n' + request.Target;
        // Find gives a kept answer only for the same stamp, so only when the register has not
        // changed since; it is framed anew for this session.
        if (const TRenderedAnswer* kept = cache->Find(key, stamp)) return Framed(*kept, frame);
    }
    const TRenderedAnswer answer = ReadAnswer(target, api, *reg, reader);
    // Only 200 answers are kept, and unframed; errors and 404s are read again next time.
    if (!key.empty() && answer.Response.Status == 200) cache->Store(key, stamp, answer);
    return Framed(answer, frame);
}
