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
#include "web/PageCache.h"
#include "web/WebRegisterView.h"

namespace {

const std::string Token(64, 'b');

TWebRequest Get(const std::string& target, const std::string& cookie = {}) {
    TWebRequest request;
    request.Method = "GET";
    request.Target = target;
    request.Cookies = cookie;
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

}  // namespace
