// The web view keeps the answers it made while the register is unchanged: a kept
// answer must never be older than the register, and the page around it must be the
// asking session's own.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "register/DoseRegister.h"
#include "register/RegisterCommandLine.h"
#include "register/RegisterScan.h"
#include "support/RegisterFixtures.h"
#include "support/Seams.h"
#include "web/PageCache.h"
#include "web/WebRegisterView.h"

namespace {

const std::string Token(64, 'b');

TWebRequest Get(const std::string& target, const std::string& cookie = {}, const std::string& language = {}) {
    TWebRequest request;
    request.Method = "GET";
    request.Target = target;
    request.Cookies = cookie;
    request.AcceptLanguage = language;
    request.Peer = "127.0.0.1";
    return request;
}

std::string Csrf(const std::string& page) {
    static const QRegularExpression field(QStringLiteral("name=\"csrf\" value=\"([0-9a-f]+)\""));
    return field.match(QString::fromStdString(page)).captured(1).toStdString();
}

class WebKeptAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = dir_.path();
        first_ = SaveFixture(root_, FixtureOf(1017, 17, QDateTime(QDate(2024, 3, 4), QTime(7, 0)), 24, 1));
        address_ = DefaultRegisterAddress(root_);
        QString error;
        ASSERT_TRUE(writer_.Open(address_, TDoseRegister::TOpenMode::Write, error)) << error.toStdString();
        Scan();
        ASSERT_TRUE(reader_.Open(address_, TDoseRegister::TOpenMode::Read, error)) << error.toStdString();
        TWebViewSetup setup;
        setup.Token = Token;
        setup.TranslationFolders = {BinaryDir() + QStringLiteral("/translations")};
        view_ = std::make_unique<TRegisterWebView>(setup);
        cookie_ = OpenSession();
    }
    void Scan() {
        TScanOptions options;
        options.ForgetMissing = true;  // one of two files gone is more than the scan forgets unasked
        TScanSummary summary;
        QString error;
        ASSERT_TRUE(ScanFolders(writer_, {root_ + QStringLiteral("/DATA")}, options, summary, error))
            << error.toStdString();
    }
    std::string OpenSession() {
        const TWebResponse opened = view_->Answer(Get("/?token=" + Token), &reader_, &cache_, {});
        for (const auto& [name, value] : opened.Headers)
            if (name == "Set-Cookie") return value.substr(0, value.find(';'));
        ADD_FAILURE() << "no session cookie";
        return {};
    }
    std::string Body(const std::string& target, const std::string& cookie) {
        const TWebResponse answer = view_->Answer(Get(target, cookie), &reader_, &cache_, {});
        EXPECT_EQ(answer.Status, 200) << target;
        return answer.Body;
    }
    std::string Body(const std::string& target) { return Body(target, cookie_); }
    TWebResponse In(const std::string& language, const std::string& target) {
        return view_->Answer(Get(target, cookie_, language), &reader_, &cache_, {});
    }

    QTemporaryDir dir_;
    QString root_, first_;
    TRegisterAddress address_;
    TDoseRegister writer_, reader_;  // two connections, as the scan and the server are
    TPageCache cache_{1 << 20};
    std::unique_ptr<TRegisterWebView> view_;
    std::string cookie_;
};

TEST_F(WebKeptAnswers, EveryChangeOfTheRegisterIsShownAtTheNextRequest) {
    const std::string table = "/workers?year=2024", worker = "/workers/17?year=2024";
    const std::string before = Body(table);
    EXPECT_EQ(Body(table), before);
    Body(worker);
    EXPECT_GT(cache_.Bytes(), before.size()) << "both pages are kept";

    // Each change by another connection, and what the next answer must show.
    struct TChange {
        const char* what;
        std::function<void()> make;
        std::string target, shown;
    };
    const TChange changes[] = {
        {"the investigation level set",
         [&] {
             QString error;
             ASSERT_TRUE(writer_.SetInvestigationLevel(4.5, error)) << error.toStdString();
         },
         table, "Investigation level 4.5 mSv"},
        {"a measurement added and scanned",
         [&] {
             SaveFixture(root_, FixtureOf(1017, 17, QDateTime(QDate(2024, 5, 6), QTime(7, 0)), 36, 2));
             Scan();
         },
         worker, "Measurements in 2024 (2)"},
        {"a file deleted and scanned",
         [&] {
             ASSERT_TRUE(QFile::remove(first_));
             Scan();
         },
         worker, "Measurements in 2024 (1)"},
        {"nothing", [] {}, worker, "Measurements in 2024 (1)"},
    };
    for (const TChange& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        EXPECT_NE(Body(change.target).find(change.shown), std::string::npos);
        EXPECT_NE(Body(change.target).find(change.shown), std::string::npos) << "and again, from what was kept";
    }
}

TEST_F(WebKeptAnswers, AKeptPageCarriesTheAskingSessionsOwnLogoutForm) {
    const std::string target = "/workers?year=2024";
    const std::string mine = Body(target);
    const std::string other = OpenSession();
    const std::string theirs = Body(target, other);
    ASSERT_FALSE(Csrf(mine).empty());
    EXPECT_NE(Csrf(mine), Csrf(theirs));
    EXPECT_EQ(Csrf(Body(target)), Csrf(mine));
    // The same content in either frame.
    const auto content = [](const std::string& page) { return page.substr(page.find("<main")); };
    EXPECT_EQ(content(mine), content(theirs));
}

// Each page in the reader's language and units, each combination kept apart: a page kept
// for one reader is never given to another who reads otherwise.
TEST_F(WebKeptAnswers, EachPageIsInTheReadersLanguageAndUnitsAndKeptForThemAlone) {
    struct TReader {
        const char* language;  // Accept-Language
        const char* units;     // the address's, "" for the server's default (SI)
        const char* lang;      // <html lang>
        std::vector<std::string> shown, absent;
    };
    const TReader readers[] = {
        {"",
         "",
         "en",
         {"Workers in 2024", "Total (mSv)", "Five years (mSv)", "US units", "Investigation level 6.0 mSv"},
         {"mrem", "Beschäftigte"}},
        {"de-DE,de;q=0.9,en;q=0.8",
         "",
         "de",
         {"Beschäftigte im Jahr 2024", "Summe (mSv)", "Fünf Jahre (mSv)", "US-Einheiten",
          "Untersuchungsschwelle 6,0 mSv", "Jahresgrenzwert 50,0 mSv", ">ok<"},
         {"mrem", "Workers in"}},
        {"en-US,en;q=0.9,de;q=0.8",
         "us",
         "en",
         {"Total (mrem)", "SI units", "annual limit 5000 mrem"},
         {"mSv", "Summe"}},
        {"de-AT", "us", "de", {"Summe (mrem)", "SI-Einheiten", "Untersuchungsschwelle 600 mrem"}, {"mSv", "Total ("}},
        {"de-CH;q=0.5, en;q=0.6", "si", "en", {"Total (mSv)"}, {"Summe"}},
        {"fr-FR, de;q=0.7, *;q=0.8", "", "en", {"Total (mSv)"}, {"Summe"}},
        {"fr-FR, de;q=0.7", "", "de", {"Summe (mSv)"}, {"Total ("}},
    };
    // Twice round: the second time every page comes from what was kept.
    for (int round = 0; round < 2; ++round)
        for (const TReader& r : readers) {
            SCOPED_TRACE(std::string(r.language) + " / " + r.units + (round ? " (kept)" : ""));
            const std::string units = *r.units ? std::string("&units=") + r.units : "";
            const TWebResponse page = In(r.language, "/workers?year=2024" + units);
            ASSERT_EQ(page.Status, 200);
            EXPECT_NE(page.Body.find(std::string("<html lang=\"") + r.lang + "\""), std::string::npos);
            for (const std::string& word : r.shown) EXPECT_NE(page.Body.find(word), std::string::npos) << word;
            for (const std::string& word : r.absent) EXPECT_EQ(page.Body.find(word), std::string::npos) << word;
            EXPECT_NE(std::find(page.Headers.begin(), page.Headers.end(),
                                std::pair<std::string, std::string>("Vary", "Accept-Language")),
                      page.Headers.end());
            // The doses' decimal sign is the reader's: the window's under a German locale.
            static const QRegularExpression dose(QStringLiteral("<td class=\"n\">[0-9]+([.,])[0-9]+</td>"));
            EXPECT_EQ(dose.match(QString::fromStdString(page.Body)).captured(1),
                      QLatin1String(std::string(r.lang) == "de" ? "," : "."));
            // Every link of the page keeps the units it was read in.
            const std::string kept = std::string("units=") + (std::string(r.units) == "us" ? "us" : "si");
            EXPECT_NE(page.Body.find("/workers/17?year=2024&amp;" + kept), std::string::npos);
        }

    // A worker's page and its plot, in German and US units; the plot too names its unit.
    const std::string worker = In("de", "/workers/17?year=2024&units=us").Body;
    for (const char* word : {"Benutzer-ID 17", "Messungen im Jahr 2024 (1)", "Summe (mrem)", "Gerät",
                             "plot-2024.svg?units=us", "Aufsummierte Dosis von Benutzer-ID 17"})
        EXPECT_NE(worker.find(word), std::string::npos) << word;
    const std::string plot = In("de", "/workers/17/plot-2024.svg?units=us").Body;
    EXPECT_NE(plot.find("mrem"), std::string::npos);
    EXPECT_NE(plot.find("Jahresgrenzwert"), std::string::npos);
    EXPECT_EQ(In("en", "/workers/17/plot-2024.svg").Body.find("mrem"), std::string::npos);

    // Scripts read the API in µSv and English whatever the reader prefers.
    const std::string api = In("de", "/api/v1/workers?year=2024&units=us").Body;
    EXPECT_NE(api.find("\"total_uSv\""), std::string::npos);
    EXPECT_NE(api.find("\"status\": \"ok\""), std::string::npos);
    EXPECT_NE(In("de", "/api/v1/workers/99").Body.find("\"not found\""), std::string::npos);

    // The register's note on a measurement too.
    WriteFixture(root_ + QStringLiteral("/DATA/USER_ID_17/copy.tvk"),
                 FixtureOf(1017, 17, QDateTime(QDate(2024, 3, 4), QTime(7, 0)), 24, 9));
    Scan();
    EXPECT_NE(In("de", "/workers/17?year=2024").Body.find("gleiches Gerät und gleicher Beginn, andere Daten"),
              std::string::npos);

    // Units the page cannot show, in the reader's language.
    const TWebResponse wrong = In("de", "/workers?units=rem");
    EXPECT_EQ(wrong.Status, 400);
    EXPECT_NE(wrong.Body.find("Ungültige Anfrage"), std::string::npos);
}

// A server started with --units us shows US units to a reader whose address names none.
TEST_F(WebKeptAnswers, TheServersDefaultUnitsAreThoseOfAnAddressWithoutUnits) {
    TWebViewSetup setup;
    setup.Token = Token;
    setup.Units = TDisplayUnits::US;
    view_ = std::make_unique<TRegisterWebView>(setup);
    cookie_ = OpenSession();
    EXPECT_NE(Body("/workers?year=2024").find("Total (mrem)"), std::string::npos);
    EXPECT_NE(Body("/workers?year=2024&units=si").find("Total (mSv)"), std::string::npos);
}

}  // namespace
