// What keeps the register's web view to the people it is for: random session tokens,
// sessions that end after 15 idle minutes or at logout, the CSRF tokens of the two
// forms, and the pause forced on an address after failed logins. The server keeps no
// password: a session holds the role name it was opened for, nothing more.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <QString>

// A random token of bytes from the system's generator, as lower-case hex.
std::string RandomToken(int bytes = 32);
// Compared in time that does not depend on where they differ.
bool SameSecret(const std::string& a, const std::string& b);

using TWebClock = std::chrono::steady_clock;

struct TWebSession {
    QString Role;      // PostgreSQL: the person's role; SQLite: empty, the user who started the server
    std::string Csrf;  // the logout form's token
    TWebClock::time_point LastUse;
};

class TSessionStore {
public:
    static constexpr std::chrono::minutes IdleLimit{15};
    static constexpr std::size_t MaxSessions = 10000;
    static constexpr int FreeFailures = 5;  // failed logins from an address before it must wait

    TSessionStore();
    // A new session; returns its identifier (the cookie's value).
    std::string Open(const QString& role);
    // The session of the identifier when it is live (and marks it used now).
    std::optional<TWebSession> Use(const std::string& id);
    void Close(const std::string& id);

    // The login form's CSRF token for the browser's login cookie: derived with a key
    // made at start, so the server keeps nothing for a form not yet sent.
    std::string LoginCsrf(const std::string& loginCookie) const;

    // Seconds the address must still wait before a login is looked at; 0: none.
    int WaitSeconds(const std::string& address);
    void LoginFailed(const std::string& address);
    void LoginSucceeded(const std::string& address);

    // Lets tests age the sessions.
    void SetClock(std::function<TWebClock::time_point()> now);

private:
    struct TFailures {
        int Count = 0;
        TWebClock::time_point Last;
    };
    void DropExpired(TWebClock::time_point now);
    std::function<TWebClock::time_point()> now_;
    std::mutex mutex_;
    std::map<std::string, TWebSession> sessions_;
    std::map<std::string, TFailures> failures_;
    std::string key_;
};
