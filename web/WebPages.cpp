/*
 * Builds the web view's HTML and JSON. Page wraps the content that the page functions make in a
 * frame holding the navigation and the units switch. The table pages append their rows straight
 * into one QString through AppendEscaped, AppendNumber and AppendDose rather than building
 * temporary strings. Texts are looked up with reader.Text in the WebView context, and doses are
 * formatted by DisplayedDose in the reader's units. Text from the register or the request goes
 * through E or AppendEscaped. The JSON functions give the same rows in µSv as stored, with the
 * limits beside them.
 */
#include "WebPages.h"

#include <charconv>
#include <iterator>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "register/RegisterReport.h"
#include "registerwindow/RegisterModels.h"

namespace {

QString E(const QString& text) { return HtmlEscaped(text); }

// The tables' rows are built by appending: a worker's year of measurements or a
// thousand workers' sums are the most of what the server makes.
void AppendEscaped(QString& out, const QString& text) {
    // Escapes the five characters that matter in element content and quoted attributes, and copies
    // every other character as it is. For example, Tom's <a> becomes Tom&#39;s &lt;a&gt;.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
}

void AppendNumber(QString& out, long long value) {
    char digits[24];
    // 24 characters hold any long long (at most 19 digits and a sign). to_chars writes no
    // terminator, so the length comes from the end pointer it returns.
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    out += QLatin1String(digits, end - digits);
}

// A dose as the register's window shows it in the reader's units: a year's to the µSv,
// a measurement's to the hundredth of a µSv; the decimal point of the reader's language.
void AppendDose(QString& out, double uSv, TDoseSize size, const TWebReader& reader) {
    // The separator comes from Forms(): a comma for German readers, otherwise the default.
    out += DisplayedDose(uSv, reader.Units, size, reader.Forms().DecimalSeparator);
}
// Escapes a std::string such as the CSRF token.
QString Mark(const std::string& text) { return E(QString::fromStdString(text)); }

// The report's word stays the class, so that the colour is the same in any language.
QString StatusCell(TDoseStatus status, double levelMSv, const TWebReader& reader) {
    const TReaderLanguage forms = reader.Forms();
    const QString word = ShownStatus(status, forms);
    // The class takes DoseStatusText, the word that does not depend on the language, so the
    // colours are the same in any language. The explanation appears both as the tooltip and as a
    // smaller span in the cell, for readers who cannot hover.
    return QStringLiteral("<td class=\"status status-%1\" title=\"%2\">%3<span class=\"explain\"> (%2)</span></td>")
        .arg(DoseStatusText(status), E(StatusExplanation(status, levelMSv, reader.Units, forms)), E(word));
}

// "<th scope="col">text</th>" with a unit: "Alpha (mSv)".
QString Heading(const QString& text) { return QStringLiteral("<th scope=\"col\">%1</th>").arg(E(text)); }

// Gives the eight column headings shared by the workers table and a worker's table of years, in
// the order AppendYearCells writes the cells. The doses are headed with the unit of a year's dose.
QString YearColumns(const TWebReader& reader) {
    const QString unit = DoseUnitText(reader.Units, TDoseSize::Year);
    return Heading(reader.Text(QT_TRANSLATE_NOOP("WebView", "Measurements"))) +
           Heading(reader.Text(QT_TRANSLATE_NOOP("WebView", "Alpha (%1)")).arg(unit)) +
           Heading(reader.Text(QT_TRANSLATE_NOOP("WebView", "Beta (%1)")).arg(unit)) +
           Heading(reader.Text(QT_TRANSLATE_NOOP("WebView", "Total (%1)")).arg(unit)) +
           Heading(reader.Text(QT_TRANSLATE_NOOP("WebView", "Alpha below limit"))) +
           Heading(reader.Text(QT_TRANSLATE_NOOP("WebView", "Beta below limit"))) +
           Heading(reader.Text(QT_TRANSLATE_NOOP("WebView", "Five years (%1)")).arg(unit)) +
           Heading(reader.Text(QT_TRANSLATE_NOOP("WebView", "Status")));
}

// The cells of a worker's year, from the measurements to the status.
void AppendYearCells(QString& html, const TWorkerYear& r, const QString (&statusCells)[4], const TWebReader& reader) {
    const auto number = [&](long long value) {
        html += QLatin1String("<td class=\"n\">");
        AppendNumber(html, value);
        html += QLatin1String("</td>");
    };
    const auto dose = [&](double uSv) {
        html += QLatin1String("<td class=\"n\">");
        AppendDose(html, uSv, TDoseSize::Year, reader);
        html += QLatin1String("</td>");
    };
    // The order of these calls must match YearColumns: measurements, three doses, two below-limit
    // counts, the five-year dose, then the status.
    number(r.Measurements);
    dose(r.AlphaUSv);
    dose(r.BetaUSv);
    dose(r.TotalUSv);
    number(r.AlphaBelowLimit);
    number(r.BetaBelowLimit);
    dose(r.FiveYearUSv);
    // The status's integer value picks the cell TStatusCells made for it, so the four statuses
    // must map onto 0 to 3.
    html += statusCells[static_cast<int>(r.Status)];
}

// The status cell of each status, made once per page.
struct TStatusCells {
    QString Cells[4];
    // Built once per page, so a thousand rows share four formatted cells instead of formatting
    // each explanation a thousand times.
    TStatusCells(double levelMSv, const TWebReader& reader) {
        for (const TDoseStatus status :
             {TDoseStatus::Ok, TDoseStatus::Investigate, TDoseStatus::OverAnnual, TDoseStatus::OverFiveYear})
            Cells[static_cast<int>(status)] = StatusCell(status, levelMSv, reader);
    }
};

// A worker's year as a row linking to that year of the worker: in the workers table
// headed by the user ID with the year beside it, on the worker's page by the year.
void AppendYearRow(QString& html, const TWorkerYear& r, bool byUser, const QString& units, const TStatusCells& status,
                   const TWebReader& reader) {
    // For user 12, year 2011 and US units, the link is href="/workers/12?year=2011&amp;units=us".
    // The ampersand is escaped because it sits inside an attribute.
    html += QLatin1String("<tr><th scope=\"row\"><a href=\"/workers/");
    AppendNumber(html, r.UserId);
    html += QLatin1String("?year=");
    AppendNumber(html, r.Year);
    html += QLatin1String("&amp;") + units;
    html += QLatin1String("\">");
    // In the workers table the link text is the user ID; on a worker's page it is the year.
    AppendNumber(html, byUser ? r.UserId : r.Year);
    html += QLatin1String("</a></th>");
    // Only the workers table has a separate Year column, since on a worker's page the year is
    // already the row heading.
    if (byUser) {
        html += QLatin1String("<td class=\"n\">");
        AppendNumber(html, r.Year);
        html += QLatin1String("</td>");
    }
    AppendYearCells(html, r, status.Cells, reader);
    html += QLatin1String("</tr>");
}

// Doses stay in µSv at full precision; the status is the same word used for the CSS class.
QJsonObject YearObject(const TWorkerYear& r) {
    return {{QStringLiteral("user_id"), r.UserId},
            {QStringLiteral("year"), r.Year},
            {QStringLiteral("measurements"), r.Measurements},
            {QStringLiteral("alpha_uSv"), r.AlphaUSv},
            {QStringLiteral("beta_uSv"), r.BetaUSv},
            {QStringLiteral("total_uSv"), r.TotalUSv},
            {QStringLiteral("alpha_bdl"), r.AlphaBelowLimit},
            {QStringLiteral("beta_bdl"), r.BetaBelowLimit},
            {QStringLiteral("five_year_uSv"), r.FiveYearUSv},
            {QStringLiteral("status"), DoseStatusText(r.Status)}};
}

// Indented, so that the JSON answers are readable as they come.
QByteArray Json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Indented); }

QJsonObject Limits(double levelMSv) {
    // The investigation level arrives in mSv and is given in µSv here, so 6 mSv becomes 6000.
    return {{QStringLiteral("annual_limit_uSv"), AnnualLimitUSv},
            {QStringLiteral("five_year_limit_uSv"), FiveYearLimitUSv},
            {QStringLiteral("investigation_level_uSv"), levelMSv * 1000}};
}

}  // namespace

QString HtmlEscaped(const QString& text) {
    QString out;
    // Reserves an eighth more, room for a few entities before the string grows.
    out.reserve(text.size() + text.size() / 8);
    AppendEscaped(out, text);
    return out;
}

QString Message(const QString& title, const QString& text) {
    // Both title and text are escaped, so a message can carry no markup of its own.
    return QStringLiteral("<h1>%1</h1><p>%2</p>").arg(E(title), E(text));
}

std::string Page(const TPageFrame& frame, const std::string& content) {
    const TWebReader& reader = frame.Reader;
    QString nav;
    // The navigation and the logout form appear only when there is a CSRF token, that is, a
    // session. Without one the header holds just the skip link, the brand and the units switch.
    if (!frame.Csrf.empty()) {
        const QString units = reader.UnitsQuery();
        nav = QStringLiteral(
                  "<nav aria-label=\"%1\"><a href=\"/workers?%2\">%3</a> <a href=\"/skipped?%2\">%4</a>"
                  "<form class=\"logout\" method=\"post\" action=\"/logout\"><input type=\"hidden\" name=\"csrf\" "
                  "value=\"%5\"><span class=\"who\">%6</span> <button type=\"submit\">%7</button></form></nav>")
                  .arg(E(reader.Text(QT_TRANSLATE_NOOP("WebView", "Register"))), units,
                       E(reader.Text(QT_TRANSLATE_NOOP("WebView", "Workers"))),
                       E(reader.Text(QT_TRANSLATE_NOOP("WebView", "Skipped files"))), Mark(frame.Csrf),
                       E(frame.Role.isEmpty()
                             ? reader.Text(QT_TRANSLATE_NOOP("WebView", "This PC's register"))
                             : reader.Text(QT_TRANSLATE_NOOP("WebView", "Logged in as %1")).arg(frame.Role)),
                       E(reader.Text(QT_TRANSLATE_NOOP("WebView", "Log out"))));
    }
    // The switch to the other units, on every page that has any.
    QString switchUnits;
    // OtherUnits is this page's address in the other units; when it is empty, no switch is shown.
    if (!frame.OtherUnits.isEmpty())
        switchUnits = QStringLiteral("<a class=\"units\" href=\"%1\">%2</a>")
                          .arg(E(frame.OtherUnits), E(reader.Units == TDisplayUnits::US
                                                          ? reader.Text(QT_TRANSLATE_NOOP("WebView", "SI units"))
                                                          : reader.Text(QT_TRANSLATE_NOOP("WebView", "US units"))));
    const QString brand = reader.Text(QT_TRANSLATE_NOOP("WebView", "Talvik dose register"));
    // %3, the brand, appears in both the title and the header. %5 and %6 are the navigation and
    // the switch, already escaped and inserted as markup.
    const QString head = QStringLiteral(
                             "<!DOCTYPE html>\n<html lang=\"%1\"><head><meta charset=\"utf-8\">"
                             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                             "<title>%2 - %3</title><link rel=\"stylesheet\" href=\"/style.css\">"
                             "</head><body><header><a class=\"skip\" href=\"#main\">%4</a>"
                             "<span class=\"brand\">%3</span>%5%6</header>"
                             "<main id=\"main\" tabindex=\"-1\">")
                             .arg(QLatin1String(reader.LanguageCode()), E(frame.Title), E(brand),
                                  E(reader.Text(QT_TRANSLATE_NOOP("WebView", "Skip to content"))), nav, switchUnits);
    static const std::string tail = "</main></body></html>\n";
    // The content is already markup and is appended as bytes. Reserving first avoids growing the
    // string again for a large table.
    std::string html = head.toStdString();
    html.reserve(html.size() + content.size() + tail.size());
    return html.append(content).append(tail);
}

QByteArray StyleSheet() {
    // Colours the status classes that StatusCell writes. .skip keeps the skip link off screen
    // until it takes focus.
    return QByteArrayLiteral(
        "body{font-family:'Liberation Sans',Arial,sans-serif;margin:0;color:#111;background:#fff}\n"
        "header{display:flex;flex-wrap:wrap;gap:1em;align-items:center;padding:.5em 1em;background:#234;color:#fff}\n"
        "header a{color:#fff}.brand{font-weight:bold}nav{display:flex;gap:1em;align-items:center;flex:1}\n"
        ".logout{margin-left:auto}.units{white-space:nowrap}.skip{position:absolute;left:-999px}.skip:focus{position:"
        "static}\n"
        "main{padding:1em}table{border-collapse:collapse;margin:1em 0}caption{text-align:left;font-weight:bold}\n"
        "th,td{border:1px solid #999;padding:.2em .5em}th{background:#eee}td.n{text-align:right}\n"
        ".status-ok{color:#060}.status-investigate{color:#840;font-weight:bold}\n"
        ".status-over-five-year,.status-over-annual{color:#b00;font-weight:bold}\n"
        ".explain{font-weight:normal;color:#333;font-size:.85em}\n"
        "a:focus,button:focus,input:focus,select:focus{outline:3px solid #06c;outline-offset:1px}\n"
        "form.filter{display:flex;gap:1em;align-items:end}label{display:block}\n"
        ".message{color:#b00;font-weight:bold}.plot{display:block;max-width:100%;height:auto;border:0}\n"
        "ul.years{list-style:none;padding:0;display:flex;gap:1em}\n");
}

QString LoginForm(const TWebReader& reader, const std::string& csrf, const QString& role, const QString& message) {
    // Posts to /login with the units query, so the reader's units survive logging in. The message
    // becomes an alert paragraph only when it is not empty, and the role field is filled back in
    // from role.
    return QStringLiteral(
               "<h1>%4</h1>%1<form method=\"post\" action=\"/login?%7\">"
               "<input type=\"hidden\" name=\"csrf\" value=\"%2\">"
               "<p><label for=\"role\">%5</label>"
               "<input id=\"role\" name=\"role\" autocomplete=\"username\" required autofocus value=\"%3\"></p>"
               "<p><label for=\"password\">%6</label><input id=\"password\" name=\"password\" "
               "type=\"password\" autocomplete=\"current-password\" required></p>"
               "<p><button type=\"submit\">%4</button></p></form>")
        .arg(message.isEmpty() ? QString()
                               : QStringLiteral("<p class=\"message\" role=\"alert\">%1</p>").arg(E(message)),
             Mark(csrf), E(role), E(reader.Text(QT_TRANSLATE_NOOP("WebView", "Log in"))),
             E(reader.Text(QT_TRANSLATE_NOOP("WebView", "Name (PostgreSQL role)"))),
             E(reader.Text(QT_TRANSLATE_NOOP("WebView", "Password"))), reader.UnitsQuery());
}

QString HowToOpen(const TWebReader& reader) {
    // The translated text is escaped first and its %1 and %2 are filled afterwards, so the <code>
    // markup survives.
    return QStringLiteral("<h1>%1</h1><p>%2</p>")
        .arg(E(reader.Text(QT_TRANSLATE_NOOP("WebView", "Open the register from its address"))),
             E(reader.Text(QT_TRANSLATE_NOOP("WebView",
                                             "This view of the dose register is for the user who started it. Open "
                                             "it with the address %1 printed when it started (it holds a key made "
                                             "at that start, %2), or start it again.")))
                 .arg(QStringLiteral("<code>talvik-register serve</code>"), QStringLiteral("<code>?token=...</code>")));
}

QString NotFound(const TWebReader& reader) {
    return Message(reader.Text(QT_TRANSLATE_NOOP("WebView", "Not found")),
                   reader.Text(QT_TRANSLATE_NOOP("WebView", "There is no such page in the register.")));
}

QString WorkersTable(const TWorkersView& view, const TWebReader& reader) {
    const QString units = reader.UnitsQuery();
    QString years;
    // One option per year in view.Years, with view.Year selected.
    for (int y : view.Years)
        years += QStringLiteral("<option value=\"%1\"%2>%1</option>").arg(y).arg(y == view.Year ? " selected" : "");
    // The units travel in a hidden field because a GET form replaces its action's query with its
    // own fields. An empty user field shows the placeholder "all".
    QString html =
        QStringLiteral(
            "<h1>%1</h1><form class=\"filter\" method=\"get\" action=\"/workers\">"
            "<input type=\"hidden\" name=\"units\" value=\"%2\">"
            "<p><label for=\"user\">%3</label><input id=\"user\" name=\"user\" inputmode=\"numeric\" "
            "pattern=\"[0-9]{0,5}\" size=\"6\" placeholder=\"%4\" value=\"%5\"></p>"
            "<p><label for=\"year\">%6</label><select id=\"year\" name=\"year\">%7</select></p>"
            "<p><button type=\"submit\">%8</button></p></form>")
            .arg(E(view.Year ? reader.Text(QT_TRANSLATE_NOOP("WebView", "Workers in %1")).arg(view.Year)
                             : reader.Text(QT_TRANSLATE_NOOP("WebView", "Workers"))),
                 QLatin1String(UnitsCode(reader.Units)), E(reader.Text(QT_TRANSLATE_NOOP("WebView", "User ID"))),
                 E(reader.Text(QT_TRANSLATE_NOOP("WebView", "all"))),
                 view.User ? QString::number(*view.User) : QString(),
                 E(reader.Text(QT_TRANSLATE_NOOP("WebView", "Year"))), years,
                 E(reader.Text(QT_TRANSLATE_NOOP("WebView", "Show"))));
    // The limits are shown in the reader's units and separator; the investigation level is in mSv,
    // hence the factor of 1000 to µSv.
    const QChar separator = reader.Forms().DecimalSeparator;
    html += QStringLiteral("<p>%1</p>")
                .arg(E(reader
                           .Text(QT_TRANSLATE_NOOP("WebView",
                                                   "Investigation level %1 in a year; annual limit %2; %3 in five "
                                                   "years."))
                           .arg(DisplayedLevel(view.InvestigationLevelMSv * 1000, reader.Units, separator),
                                DisplayedLevel(AnnualLimitUSv, reader.Units, separator),
                                DisplayedLevel(FiveYearLimitUSv, reader.Units, separator))));
    // With no rows the page ends after the limits, with no empty table.
    if (view.Rows.empty())
        return html +
               QStringLiteral("<p>%1</p>")
                   .arg(E(reader.Text(QT_TRANSLATE_NOOP("WebView", "No worker has a measurement in this year."))));
    // The caption counts the rows shown, for example "250 workers".
    html += QStringLiteral("<table id=\"workers\"><caption>%1</caption><thead><tr>%2%3%4</tr></thead><tbody>")
                .arg(E(reader.Text(QT_TRANSLATE_NOOP("WebView", "%1 workers")).arg(view.Rows.size())),
                     Heading(reader.Text(QT_TRANSLATE_NOOP("WebView", "User ID"))),
                     Heading(reader.Text(QT_TRANSLATE_NOOP("WebView", "Year"))), YearColumns(reader));
    const TStatusCells status(view.InvestigationLevelMSv, reader);
    // About 480 characters per row, so a thousand workers reserve some 480 000 characters in one
    // step.
    html.reserve(html.size() + static_cast<qsizetype>(view.Rows.size()) * 480);
    // byUser is true: each row is headed by its user ID and has a Year cell.
    for (const TWorkerYear& r : view.Rows) AppendYearRow(html, r, true, units, status, reader);
    return html + QStringLiteral("</tbody></table>");
}

QString WorkerPage(const TWorkerView& view, const TWebReader& reader) {
    const QString units = reader.UnitsQuery();
    QString html =
        QStringLiteral("<h1>%1</h1>").arg(E(reader.Text(QT_TRANSLATE_NOOP("WebView", "User %1")).arg(view.UserId)));
    html += QStringLiteral("<table id=\"years\"><caption>%1</caption><thead><tr>%2%3</tr></thead><tbody>")
                .arg(E(reader.Text(QT_TRANSLATE_NOOP("WebView", "Dose per calendar year"))),
                     Heading(reader.Text(QT_TRANSLATE_NOOP("WebView", "Year"))), YearColumns(reader));
    const TStatusCells status(view.InvestigationLevelMSv, reader);
    // byUser is false: each row is headed by its year and links to that year on this page.
    for (const TWorkerYear& r : view.Years) AppendYearRow(html, r, false, units, status, reader);
    html += QStringLiteral("</tbody></table>");
    // Without a chosen year the page is only the table of years; the statement link, the plot and
    // the measurements follow only for one year.
    if (!view.Year) return html;

    html += QStringLiteral("<h2 id=\"year\">%1</h2>").arg(view.Year);
    html += QStringLiteral("<p><a href=\"/workers/%1/statement-%2.pdf\">%3</a></p>")
                .arg(view.UserId)
                .arg(view.Year)
                .arg(E(reader.Text(QT_TRANSLATE_NOOP("WebView", "Yearly statement %1 (PDF)")).arg(view.Year)));
    // The alt text is the view's own description of the plot, for readers who cannot see the
    // image; the SVG address keeps the units.
    html += QStringLiteral(
                "<figure><img class=\"plot\" id=\"plot\" src=\"/workers/%1/plot-%2.svg?%3\" width=\"640\" "
                "height=\"360\" alt=\"%4\"><figcaption>%5</figcaption></figure>")
                .arg(view.UserId)
                .arg(view.Year)
                .arg(units, E(view.PlotDescription),
                     E(reader.Text(QT_TRANSLATE_NOOP("WebView", "Cumulative dose in %1")).arg(view.Year)));
    // Measurement doses use the smaller unit of a single measurement, not the year's.
    const QString unit = DoseUnitText(reader.Units, TDoseSize::Measurement);
    html += QStringLiteral("<table id=\"measurements\"><caption>%1</caption><thead><tr>")
                .arg(E(reader.Text(QT_TRANSLATE_NOOP("WebView", "Measurements in %1 (%2)"))
                           .arg(view.Year)
                           .arg(view.Measurements.size())));
    // Headings that contain %1 get the measurement unit; the rest are used as they are.
    for (const char* column : {QT_TRANSLATE_NOOP("WebView", "Instrument"), QT_TRANSLATE_NOOP("WebView", "Start"),
                               QT_TRANSLATE_NOOP("WebView", "End"), QT_TRANSLATE_NOOP("WebView", "Alpha (%1)"),
                               QT_TRANSLATE_NOOP("WebView", "Beta (%1)"), QT_TRANSLATE_NOOP("WebView", "Total (%1)"),
                               QT_TRANSLATE_NOOP("WebView", "Below detection limit"),
                               QT_TRANSLATE_NOOP("WebView", "File"), QT_TRANSLATE_NOOP("WebView", "Note")}) {
        const QString text = reader.Text(column);
        html += Heading(text.contains(QLatin1String("%1")) ? text.arg(unit) : text);
    }
    html += QLatin1String("</tr></thead><tbody>");
    // Translated once, then filled in each row with serial number, model and firmware.
    const QString instrument = reader.Text(QT_TRANSLATE_NOOP("WebView", "SN %1 (model %2, firmware %3)"));
    // The register's note on a measurement, in the reader's language.
    [[maybe_unused]] static const char* const notes[] = {
        QT_TRANSLATE_NOOP("WebView", "same instrument and start, different data")};
    // Indexed by two bits: alpha below the limit adds 1 and beta adds 2, so a measurement with
    // only beta below the limit shows index 2, "beta".
    const QString belowLimit[] = {
        reader.Text(QT_TRANSLATE_NOOP("WebView", "no")), reader.Text(QT_TRANSLATE_NOOP("WebView", "alpha")),
        reader.Text(QT_TRANSLATE_NOOP("WebView", "beta")), reader.Text(QT_TRANSLATE_NOOP("WebView", "alpha, beta"))};
    html.reserve(html.size() + static_cast<qsizetype>(view.Measurements.size()) * 300);
    for (const TWorkerMeasurement& m : view.Measurements) {
        html += QLatin1String("<tr><td>");
        AppendEscaped(html, instrument.arg(m.SerialNumber).arg(m.Model).arg(m.Firmware));
        html += QLatin1String("</td><td>");
        AppendEscaped(html, m.Start);
        html += QLatin1String("</td><td>");
        AppendEscaped(html, m.End);
        // The total comes from MeasurementTotalUSv and is formatted like the other two doses of
        // the row.
        for (const double uSv : {m.AlphaUSv, m.BetaUSv, MeasurementTotalUSv(m)}) {
            html += QLatin1String("</td><td class=\"n\">");
            AppendDose(html, uSv, TDoseSize::Measurement, reader);
        }
        html += QLatin1String("</td><td>");
        AppendEscaped(html, belowLimit[(m.AlphaBelowLimit ? 1 : 0) + (m.BetaBelowLimit ? 2 : 0)]);
        html += QLatin1String("</td><td>");
        // The File cell reads "host: path".
        AppendEscaped(html, m.Host);
        html += QLatin1String(": ");
        AppendEscaped(html, m.Path);
        html += QLatin1String("</td><td>");
        // The note is looked up by its English text in the WebView context, where the notes array
        // above marks it for translation.
        if (const QString note = MeasurementNote(m); !note.isEmpty())
            AppendEscaped(html, reader.Text(note.toUtf8().constData()));
        html += QLatin1String("</td></tr>");
    }
    return html + QStringLiteral("</tbody></table>");
}

QString SkippedFilesPage(const std::vector<TSkippedFile>& files, const TWebReader& reader) {
    QString html = QStringLiteral("<h1>%1</h1>").arg(E(reader.Text(QT_TRANSLATE_NOOP("WebView", "Skipped files"))));
    // An empty list gives a sentence instead of a table.
    if (files.empty())
        return html + QStringLiteral("<p>%1</p>")
                          .arg(E(reader.Text(QT_TRANSLATE_NOOP("WebView", "Every data file found was registered."))));
    html += QStringLiteral("<table id=\"skipped\"><caption>%1</caption><thead><tr>%2%3%4</tr></thead><tbody>")
                .arg(E(reader.Text(QT_TRANSLATE_NOOP("WebView", "%1 data files the register could not count"))
                           .arg(files.size())),
                     Heading(reader.Text(QT_TRANSLATE_NOOP("WebView", "PC"))),
                     Heading(reader.Text(QT_TRANSLATE_NOOP("WebView", "File"))),
                     Heading(reader.Text(QT_TRANSLATE_NOOP("WebView", "Reason"))));
    // Host, path and reason are all escaped before they are placed in the cells.
    for (const TSkippedFile& f : files)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>").arg(E(f.Host), E(f.Path), E(f.Reason));
    return html + QStringLiteral("</tbody></table>");
}

QByteArray WorkersJson(const std::vector<TWorkerYear>& rows, double investigationLevelMSv) {
    QJsonArray list;
    for (const TWorkerYear& r : rows) list.append(YearObject(r));
    // The limits sit beside the rows, so that a client can judge the doses without knowing the
    // server's level.
    return Json({{QStringLiteral("limits"), Limits(investigationLevelMSv)}, {QStringLiteral("workers"), list}});
}

QByteArray WorkerJson(int user, const std::vector<TWorkerYear>& years,
                      const std::vector<TWorkerMeasurement>& measurements, double investigationLevelMSv) {
    QJsonArray yearList, list;
    for (const TWorkerYear& r : years) yearList.append(YearObject(r));
    // The note is the text MeasurementNote returns, not translated as it is in the HTML table.
    for (const TWorkerMeasurement& m : measurements)
        list.append(QJsonObject{{QStringLiteral("serial_number"), m.SerialNumber},
                                {QStringLiteral("model"), m.Model},
                                {QStringLiteral("firmware"), m.Firmware},
                                {QStringLiteral("start"), m.Start},
                                {QStringLiteral("end"), m.End},
                                {QStringLiteral("year"), m.Year},
                                {QStringLiteral("intervals"), m.Intervals},
                                {QStringLiteral("alpha_uSv"), m.AlphaUSv},
                                {QStringLiteral("beta_uSv"), m.BetaUSv},
                                {QStringLiteral("alpha_bdl"), m.AlphaBelowLimit},
                                {QStringLiteral("beta_bdl"), m.BetaBelowLimit},
                                {QStringLiteral("host"), m.Host},
                                {QStringLiteral("path"), m.Path},
                                {QStringLiteral("note"), MeasurementNote(m)}});
    // user_id is the number asked for, and it is given even when years and measurements are empty.
    return Json({{QStringLiteral("user_id"), user},
                 {QStringLiteral("limits"), Limits(investigationLevelMSv)},
                 {QStringLiteral("years"), yearList},
                 {QStringLiteral("measurements"), list}});
}

QByteArray SkippedFilesJson(const std::vector<TSkippedFile>& files) {
    QJsonArray list;
    for (const TSkippedFile& f : files)
        list.append(QJsonObject{{QStringLiteral("host"), f.Host},
                                {QStringLiteral("path"), f.Path},
                                {QStringLiteral("reason"), f.Reason},
                                {QStringLiteral("pc"), f.Pc}});
    // pc is included here, although the HTML table does not show it.
    return Json({{QStringLiteral("skipped_files"), list}});
}

// The error text is wrapped as {"error": ...}, so clients read errors in the same JSON form as
// data.
QByteArray ErrorJson(const QString& error) { return Json({{QStringLiteral("error"), error}}); }
