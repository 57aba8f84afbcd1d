// The register's web server: HTTP/1.1 over TCP, or over TLS, on one address, with
// Boost.Beast. Its I/O runs asynchronously on one thread, so a slow client holds no
// thread; each request is handed to a dispatcher (the register's pool of threads) and
// its answer written back when ready. Everything a client sends is bounded: the time
// to send a request's header and body (a total, not per byte), their size, the idle
// time between requests, the connections open at once in all and from one address.
// Every answer passes through one place that adds the security headers.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QString>

struct TWebRequest {
    std::string Method;   // GET, POST, ...
    std::string Target;   // path and query as sent
    std::string Cookies;  // the Cookie header
    std::string Authorization;
    std::string AcceptLanguage;  // the pages' language
    std::string ContentType;
    std::string Body;
    std::string Peer;     // the client's address
    bool Secure = false;  // came over TLS
};

struct TWebResponse {
    int Status = 200;
    std::string ContentType = "text/html; charset=utf-8";
    std::string Body;
    std::vector<std::pair<std::string, std::string>> Headers;  // Set-Cookie, Location, ...
    bool Personal = true;                                      // Cache-Control: no-store
};

struct TWebLimits {
    std::size_t HeaderBytes = 8 * 1024;
    std::size_t BodyBytes = 8 * 1024;
    std::chrono::milliseconds RequestTime{10000};  // from the wait for a request to its last byte
    std::chrono::milliseconds WriteTime{30000};
    std::chrono::milliseconds HandshakeTime{10000};
    int Connections = 256;
    int ConnectionsPerAddress = 64;
    int QueuedRequests = 256;  // waiting for the register; more get 503
};

struct TWebServerSetup {
    std::string Host = "127.0.0.1";
    unsigned short Port = 0;         // 0: any free port
    QString TlsCertificate, TlsKey;  // both or neither
    TWebLimits Limits;
};

// Runs the request on a thread of the register's pool and calls done with the answer
// (from that thread); false when the pool is full.
using TWebDispatch = std::function<bool(TWebRequest, std::function<void(TWebResponse)> done)>;

// Every answer's headers: the security policy, and no-store on personal pages.
std::vector<std::pair<std::string, std::string>> SecurityHeaders(bool personal);

class TWebServer {
public:
    TWebServer();
    // The dispatcher's threads must have ended before: an answer still on its way
    // would be written to a server that is gone.
    ~TWebServer();
    TWebServer(const TWebServer&) = delete;
    TWebServer& operator=(const TWebServer&) = delete;

    // Binds and starts listening; false with the reason.
    bool Start(const TWebServerSetup& setup, TWebDispatch dispatch, QString& error);
    void SetDispatch(TWebDispatch dispatch);  // before Run
    unsigned short Port() const;
    // Serves until Stop (or SIGINT/SIGTERM when handleSignals) on the calling thread.
    void Run(bool handleSignals);
    // Serves on a thread of its own (tests).
    void RunInBackground();
    void Stop();
    int OpenConnections() const;

    struct TState;

private:
    std::unique_ptr<TState> state_;
    std::thread thread_;
};

// Whether the address is one of this machine's loopback addresses (127.0.0.0/8, ::1).
bool IsLoopbackAddress(const std::string& host);
