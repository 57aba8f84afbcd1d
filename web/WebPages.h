// The register's pages and the JSON of its API, made from the register's rows. Every
// text that comes from the register or the request (comments, paths, host names, role
// names) is escaped here; nothing else builds HTML.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "WebLanguage.h"
#include "register/RegisterRecords.h"

QString HtmlEscaped(const QString& text);

// What every page around its content needs to know.
struct TPageFrame {
    QString Title;
    QString Role;      // empty on SQLite: the user who started the server
    std::string Csrf;  // the logout form's; empty: nobody logged in, no navigation
    TWebReader Reader;
    QString OtherUnits;  // the same page's address in the other units; empty: no such link
};
// The whole page around content (UTF-8).
std::string Page(const TPageFrame& frame, const std::string& content);

// The pages' style sheet (served as /style.css: the policy allows no inline style).
QByteArray StyleSheet();

QString LoginForm(const TWebReader& reader, const std::string& csrf, const QString& role, const QString& message);
// SQLite: the page a request without the token gets.
QString HowToOpen(const TWebReader& reader);
QString NotFound(const TWebReader& reader);

struct TWorkersView {
    std::vector<int> Years;         // every year of the register, newest first
    int Year = 0;                   // shown; 0: none
    std::optional<int> User;        // the filter
    std::vector<TWorkerYear> Rows;  // of the year, filtered
    double InvestigationLevelMSv = DefaultInvestigationLevelMSv;
};
QString WorkersTable(const TWorkersView& view, const TWebReader& reader);

struct TWorkerView {
    int UserId = 0;
    std::vector<TWorkerYear> Years;                // every year of the worker, oldest first
    int Year = 0;                                  // the year shown in detail
    std::vector<TWorkerMeasurement> Measurements;  // of that year
    double InvestigationLevelMSv = DefaultInvestigationLevelMSv;
    QString PlotDescription;  // for those who cannot see the plot
};
QString WorkerPage(const TWorkerView& view, const TWebReader& reader);

QString SkippedFilesPage(const std::vector<TSkippedFile>& files, const TWebReader& reader);

// The API's documents.
QByteArray WorkersJson(const std::vector<TWorkerYear>& rows, double investigationLevelMSv);
QByteArray WorkerJson(int user, const std::vector<TWorkerYear>& years,
                      const std::vector<TWorkerMeasurement>& measurements, double investigationLevelMSv);
QByteArray SkippedFilesJson(const std::vector<TSkippedFile>& files);
QByteArray ErrorJson(const QString& error);

// A page's heading and text: "<h1>Title</h1><p>Text</p>", both escaped.
QString Message(const QString& title, const QString& text);
