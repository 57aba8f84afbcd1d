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
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    out += QLatin1String(digits, end - digits);
}

// '.' whatever the server's language: doses in mSv with
// three decimals (to the µSv) for years, µSv with two for a measurement; the API's
// numbers and the report's read alike.
void AppendFixed(QString& out, double value, int decimals) {
    out += QString::number(value, 'f', decimals);  // a half rounded up, as the report's
}
QString Mark(const std::string& text) { return E(QString::fromStdString(text)); }

QString StatusCell(TDoseStatus status, double levelMSv) {
    const QString word = DoseStatusText(status);
    return QStringLiteral("<td class=\"status status-%1\" title=\"%2\">%3<span class=\"explain\"> (%2)</span></td>")
        .arg(word, E(StatusExplained(status, levelMSv)), word);
}

QString YearColumns() {
    return QStringLiteral(
        "<th scope=\"col\">Measurements</th><th scope=\"col\">Alpha (mSv)</th><th scope=\"col\">Beta (mSv)</th>"
        "<th scope=\"col\">Total (mSv)</th><th scope=\"col\">Alpha below limit</th>"
        "<th scope=\"col\">Beta below limit</th><th scope=\"col\">Five years (mSv)</th><th scope=\"col\">Status</th>");
}

// The cells of a worker's year, from the measurements to the status.
void AppendYearCells(QString& html, const TWorkerYear& r, const QString (&statusCells)[4]) {
    const auto number = [&](long long value) {
        html += QLatin1String("<td class=\"n\">");
        AppendNumber(html, value);
        html += QLatin1String("</td>");
    };
    const auto dose = [&](double uSv) {
        html += QLatin1String("<td class=\"n\">");
        AppendFixed(html, uSv / 1000.0, 3);
        html += QLatin1String("</td>");
    };
    number(r.Measurements);
    dose(r.AlphaUSv);
    dose(r.BetaUSv);
    dose(r.TotalUSv);
    number(r.AlphaBelowLimit);
    number(r.BetaBelowLimit);
    dose(r.FiveYearUSv);
    html += statusCells[static_cast<int>(r.Status)];
}

// The status cell of each status, made once per page.
struct TStatusCells {
    QString Cells[4];
    explicit TStatusCells(double levelMSv) {
        for (const TDoseStatus status :
             {TDoseStatus::Ok, TDoseStatus::Investigate, TDoseStatus::OverAnnual, TDoseStatus::OverFiveYear})
            Cells[static_cast<int>(status)] = StatusCell(status, levelMSv);
    }
};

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

QByteArray Json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Indented); }

QJsonObject Limits(double levelMSv) {
    return {{QStringLiteral("annual_limit_uSv"), AnnualLimitUSv},
            {QStringLiteral("five_year_limit_uSv"), FiveYearLimitUSv},
            {QStringLiteral("investigation_level_uSv"), levelMSv * 1000}};
}

}  // namespace

QString HtmlEscaped(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    AppendEscaped(out, text);
    return out;
}

QString StatusExplained(TDoseStatus status, double investigationLevelMSv) {
    return StatusExplanation(status, investigationLevelMSv, TDisplayUnits::SI);
}

std::string Page(const TPageFrame& frame, const std::string& content) {
    QString nav;
    if (!frame.Csrf.empty()) {
        nav = QStringLiteral(
                  "<nav aria-label=\"Register\"><a href=\"/workers\">Workers</a> <a href=\"/skipped\">Skipped files</a>"
                  "<form class=\"logout\" method=\"post\" action=\"/logout\"><input type=\"hidden\" name=\"csrf\" "
                  "value=\"%1\"><span class=\"who\">%2</span> <button type=\"submit\">Log out</button></form></nav>")
                  .arg(Mark(frame.Csrf), frame.Role.isEmpty() ? QStringLiteral("This PC's register")
                                                              : QStringLiteral("Logged in as ") + E(frame.Role));
    }
    const QString head = QStringLiteral(
                             "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                             "<title>%1 - Talvik dose register</title><link rel=\"stylesheet\" href=\"/style.css\">"
                             "</head><body><header><a class=\"skip\" href=\"#main\">Skip to content</a>"
                             "<span class=\"brand\">Talvik dose register</span>%2</header>"
                             "<main id=\"main\" tabindex=\"-1\">")
                             .arg(E(frame.Title), nav);
    static const std::string tail = "</main></body></html>\n";
    std::string html = head.toStdString();
    html.reserve(html.size() + content.size() + tail.size());
    return html.append(content).append(tail);
}

QByteArray StyleSheet() {
    return QByteArrayLiteral(
        "body{font-family:'Liberation Sans',Arial,sans-serif;margin:0;color:#111;background:#fff}\n"
        "header{display:flex;flex-wrap:wrap;gap:1em;align-items:center;padding:.5em 1em;background:#234;color:#fff}\n"
        "header a{color:#fff}.brand{font-weight:bold}nav{display:flex;gap:1em;align-items:center;flex:1}\n"
        ".logout{margin-left:auto}.skip{position:absolute;left:-999px}.skip:focus{position:static}\n"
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

QString LoginForm(const std::string& csrf, const QString& role, const QString& message) {
    return QStringLiteral(
               "<h1>Log in</h1>%1<form method=\"post\" action=\"/login\">"
               "<input type=\"hidden\" name=\"csrf\" value=\"%2\">"
               "<p><label for=\"role\">Name (PostgreSQL role)</label>"
               "<input id=\"role\" name=\"role\" autocomplete=\"username\" required autofocus value=\"%3\"></p>"
               "<p><label for=\"password\">Password</label><input id=\"password\" name=\"password\" "
               "type=\"password\" autocomplete=\"current-password\" required></p>"
               "<p><button type=\"submit\">Log in</button></p></form>")
        .arg(message.isEmpty() ? QString()
                               : QStringLiteral("<p class=\"message\" role=\"alert\">%1</p>").arg(E(message)),
             Mark(csrf), E(role));
}

QString HowToOpen() {
    return QStringLiteral(
        "<h1>Open the register from its address</h1><p>This view of the dose register is for the user who "
        "started it. Open it with the address <code>talvik-register serve</code> printed when it started "
        "(it holds a key made at that start, <code>?token=...</code>), or start it again.</p>");
}

QString NotFound() { return QStringLiteral("<h1>Not found</h1><p>There is no such page in the register.</p>"); }

QString WorkersTable(const TWorkersView& view) {
    QString years;
    for (int y : view.Years)
        years += QStringLiteral("<option value=\"%1\"%2>%1</option>").arg(y).arg(y == view.Year ? " selected" : "");
    QString html = QStringLiteral(
                       "<h1>Workers in %1</h1><form class=\"filter\" method=\"get\" action=\"/workers\">"
                       "<p><label for=\"user\">User ID</label><input id=\"user\" name=\"user\" inputmode=\"numeric\" "
                       "pattern=\"[0-9]{0,5}\" size=\"6\" placeholder=\"all\" value=\"%2\"></p>"
                       "<p><label for=\"year\">Year</label><select id=\"year\" name=\"year\">%3</select></p>"
                       "<p><button type=\"submit\">Show</button></p></form>")
                       .arg(view.Year ? QString::number(view.Year) : QStringLiteral("no year"),
                            view.User ? QString::number(*view.User) : QString(), years);
    html += QStringLiteral("<p>Investigation level %1 mSv in a year; annual limit %2 mSv; %3 mSv in five years.</p>")
                .arg(QString::number(view.InvestigationLevelMSv, 'g', 6))
                .arg(AnnualLimitUSv / 1000)
                .arg(FiveYearLimitUSv / 1000);
    if (view.Rows.empty()) return html + QStringLiteral("<p>No worker has a measurement in this year.</p>");
    html += QStringLiteral(
                "<table id=\"workers\"><caption>%1 workers</caption><thead><tr><th scope=\"col\">User ID</th>"
                "<th scope=\"col\">Year</th>%2</tr></thead><tbody>")
                .arg(view.Rows.size())
                .arg(YearColumns());
    const TStatusCells status(view.InvestigationLevelMSv);
    html.reserve(html.size() + static_cast<qsizetype>(view.Rows.size()) * 480);
    for (const TWorkerYear& r : view.Rows) {
        html += QLatin1String("<tr><th scope=\"row\"><a href=\"/workers/");
        AppendNumber(html, r.UserId);
        html += QLatin1String("?year=");
        AppendNumber(html, r.Year);
        html += QLatin1String("\">");
        AppendNumber(html, r.UserId);
        html += QLatin1String("</a></th><td class=\"n\">");
        AppendNumber(html, r.Year);
        html += QLatin1String("</td>");
        AppendYearCells(html, r, status.Cells);
        html += QLatin1String("</tr>");
    }
    return html + QStringLiteral("</tbody></table>");
}

QString WorkerPage(const TWorkerView& view) {
    QString html = QStringLiteral("<h1>User %1</h1>").arg(view.UserId);
    html += QStringLiteral(
                "<table id=\"years\"><caption>Dose per calendar year</caption><thead><tr>"
                "<th scope=\"col\">Year</th>%1</tr></thead><tbody>")
                .arg(YearColumns());
    const TStatusCells status(view.InvestigationLevelMSv);
    for (const TWorkerYear& r : view.Years) {
        html += QLatin1String("<tr><th scope=\"row\"><a href=\"/workers/");
        AppendNumber(html, r.UserId);
        html += QLatin1String("?year=");
        AppendNumber(html, r.Year);
        html += QLatin1String("\">");
        AppendNumber(html, r.Year);
        html += QLatin1String("</a></th>");
        AppendYearCells(html, r, status.Cells);
        html += QLatin1String("</tr>");
    }
    html += QStringLiteral("</tbody></table>");
    if (!view.Year) return html;

    html += QStringLiteral("<h2 id=\"year\">%1</h2>").arg(view.Year);
    html += QStringLiteral("<p><a href=\"/workers/%1/statement-%2.pdf\">Yearly statement %2 (PDF)</a></p>")
                .arg(view.UserId)
                .arg(view.Year);
    html += QStringLiteral(
                "<figure><img class=\"plot\" id=\"plot\" src=\"/workers/%1/plot-%2.svg\" width=\"640\" "
                "height=\"360\" alt=\"%3\"><figcaption>Cumulative dose in %2</figcaption></figure>")
                .arg(view.UserId)
                .arg(view.Year)
                .arg(E(view.PlotDescription));
    html += QStringLiteral(
                "<table id=\"measurements\"><caption>Measurements in %1 (%2)</caption><thead><tr>"
                "<th scope=\"col\">Instrument</th><th scope=\"col\">Start</th><th scope=\"col\">End</th>"
                "<th scope=\"col\">Alpha (µSv)</th><th scope=\"col\">Beta (µSv)</th><th scope=\"col\">Total (µSv)</th>"
                "<th scope=\"col\">Below detection limit</th><th scope=\"col\">File</th><th scope=\"col\">Note</th>"
                "</tr></thead><tbody>")
                .arg(view.Year)
                .arg(view.Measurements.size());
    html.reserve(html.size() + static_cast<qsizetype>(view.Measurements.size()) * 300);
    for (const TWorkerMeasurement& m : view.Measurements) {
        html += QLatin1String("<tr><td>SN ");
        AppendNumber(html, m.SerialNumber);
        html += QLatin1String(" (model ");
        AppendNumber(html, m.Model);
        html += QLatin1String(", firmware ");
        AppendNumber(html, m.Firmware);
        html += QLatin1String(")</td><td>");
        AppendEscaped(html, m.Start);
        html += QLatin1String("</td><td>");
        AppendEscaped(html, m.End);
        for (const double uSv : {m.AlphaUSv, m.BetaUSv, MeasurementTotalUSv(m)}) {
            html += QLatin1String("</td><td class=\"n\">");
            AppendFixed(html, uSv, 2);
        }
        html += QLatin1String("</td><td>");
        html += m.AlphaBelowLimit && m.BetaBelowLimit ? QLatin1String("alpha, beta")
                : m.AlphaBelowLimit                   ? QLatin1String("alpha")
                : m.BetaBelowLimit                    ? QLatin1String("beta")
                                                      : QLatin1String("no");
        html += QLatin1String("</td><td>");
        AppendEscaped(html, m.Host);
        html += QLatin1String(": ");
        AppendEscaped(html, m.Path);
        html += QLatin1String("</td><td>");
        AppendEscaped(html, MeasurementNote(m));
        html += QLatin1String("</td></tr>");
    }
    return html + QStringLiteral("</tbody></table>");
}

QString SkippedFilesPage(const std::vector<TSkippedFile>& files) {
    QString html = QStringLiteral("<h1>Skipped files</h1>");
    if (files.empty()) return html + QStringLiteral("<p>Every data file found was registered.</p>");
    html += QStringLiteral(
                "<table id=\"skipped\"><caption>%1 data files the register could not count</caption>"
                "<thead><tr><th scope=\"col\">PC</th><th scope=\"col\">File</th><th scope=\"col\">Reason</th>"
                "</tr></thead><tbody>")
                .arg(files.size());
    for (const TSkippedFile& f : files)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>").arg(E(f.Host), E(f.Path), E(f.Reason));
    return html + QStringLiteral("</tbody></table>");
}

QByteArray WorkersJson(const std::vector<TWorkerYear>& rows, double investigationLevelMSv) {
    QJsonArray list;
    for (const TWorkerYear& r : rows) list.append(YearObject(r));
    return Json({{QStringLiteral("limits"), Limits(investigationLevelMSv)}, {QStringLiteral("workers"), list}});
}

QByteArray WorkerJson(int user, const std::vector<TWorkerYear>& years,
                      const std::vector<TWorkerMeasurement>& measurements, double investigationLevelMSv) {
    QJsonArray yearList, list;
    for (const TWorkerYear& r : years) yearList.append(YearObject(r));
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
    return Json({{QStringLiteral("skipped_files"), list}});
}

QByteArray ErrorJson(const QString& error) { return Json({{QStringLiteral("error"), error}}); }
