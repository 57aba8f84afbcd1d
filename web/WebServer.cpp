/*
 * Serves HTTP or HTTPS with Boost.Beast on one io_context, run by Run or by its background thread.
 * Each accepted connection is admitted against a total and a per-address bound kept in TState. It
 * then reads one request under size limits and a single deadline, turns it into a TWebRequest and
 * hands it to Dispatch. Dispatch may answer later from another thread; the answer is posted back
 * to the connection's strand, written with the security headers, and the next request is read if
 * the connection stays open. Start must succeed before Run, and Stop may be called from any
 * thread.
 */
#include "WebServer.h"

#include <mutex>
#include <optional>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = net::ip::tcp;

bool IsLoopbackAddress(const std::string& host) {
    boost::system::error_code ec;
    const auto address = net::ip::make_address(host, ec);
    return !ec && address.is_loopback();
}

std::vector<std::pair<std::string, std::string>> SecurityHeaders(bool personal) {
    std::vector<std::pair<std::string, std::string>> headers{
        {"Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'; form-action 'self'; base-uri 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Frame-Options", "DENY"},
        {"Cross-Origin-Opener-Policy", "same-origin"},
    };
    // Personal answers may not be stored at all; the others may be stored but must be checked
    // again before reuse.
    headers.emplace_back("Cache-Control", personal ? "no-store" : "no-cache");
    return headers;
}

// Shared by the server and every connection: each connection keeps a raw pointer to it and
// releases its slot here when destroyed.
struct TWebServer::TState {
    // The connections' handlers, destroyed (with the connections they hold) first.
    std::optional<net::io_context> Io{std::in_place, 1};
    std::optional<tcp::acceptor> Acceptor;
    std::optional<ssl::context> Tls;
    TWebLimits Limits;
    TWebDispatch Dispatch;
    std::atomic<int> Open{0};
    std::mutex Mutex;
    std::map<std::string, int> PerAddress;  // open connections of each client address

    // Both the total and the address's own count are checked under Mutex. A refused first
    // connection erases the entry that operator[] just made, so refused addresses leave nothing
    // behind.
    bool Admit(const std::string& peer) {
        std::lock_guard lock(Mutex);
        int& n = PerAddress[peer];
        if (Open.load() >= Limits.Connections || n >= Limits.ConnectionsPerAddress) {
            if (n == 0) PerAddress.erase(peer);
            return false;
        }
        ++n;
        ++Open;
        return true;
    }
    // Io is declared first and would otherwise be destroyed last. Destroying it here first runs
    // the destructors of the pending handlers, and with them the connections' Release calls, while
    // Mutex, PerAddress and Open still exist.
    ~TState() {
        Acceptor.reset();
        Io.reset();
    }
    void Release(const std::string& peer) {
        std::lock_guard lock(Mutex);
        if (--PerAddress[peer] <= 0) PerAddress.erase(peer);
        --Open;
    }
};

namespace {

using TState = TWebServer::TState;

// Gives the standard reason phrase of a status, such as "Not Found" for 404.
const char* Reason(int status) { return http::obsolete_reason(static_cast<http::status>(status)).data(); }

TWebResponse Refusal(int status, const std::string& text) {
    TWebResponse r;
    r.Status = status;
    r.ContentType = "text/plain; charset=utf-8";
    r.Body = text + "\n";
    // Not personal, so a refusal gets Cache-Control no-cache.
    r.Personal = false;
    return r;
}

// One client's connection, plain or over TLS.
template <class Stream>
class TConnection : public std::enable_shared_from_this<TConnection<Stream>> {
public:
    TConnection(TState* state, Stream stream, std::string peer, bool secure)
        : state_(std::move(state)), stream_(std::move(stream)), peer_(std::move(peer)), secure_(secure) {}
    // Runs once the last handler holding this connection is gone, so each admitted connection is
    // released exactly once.
    ~TConnection() { state_->Release(peer_); }

    // If the TLS handshake fails or passes HandshakeTime, nothing more is started and the
    // connection ends with its last handler.
    void Start() {
        if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
            beast::get_lowest_layer(stream_).expires_after(state_->Limits.HandshakeTime);
            stream_.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
                if (!ec) self->Read();
            });
        } else {
            Read();
        }
    }

private:
    void Read() {
        // A request parser takes only one message, so each request gets a fresh one. buffer_ is
        // kept, since it may already hold the start of the next pipelined request.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(state_->Limits.HeaderBytes));
        parser_->body_limit(state_->Limits.BodyBytes);
        // One deadline for the whole request, however its bytes trickle in.
        beast::get_lowest_layer(stream_).expires_after(state_->Limits.RequestTime);
        http::async_read(stream_, buffer_, *parser_,
                         [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        // A peer that left or stalled is closed without an answer. Errors from the limits or from
        // bad syntax get a refusal whose keep-alive is false, so the connection closes after it.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::operation_aborted ||
            ec == net::error::connection_reset || ec == net::error::eof || ec == ssl::error::stream_truncated)
            return Close();
        if (ec == http::error::header_limit) return Answer(Refusal(431, "Request header too large"), false);
        if (ec == http::error::body_limit) return Answer(Refusal(413, "Request body too large"), false);
        if (ec) return Answer(Refusal(400, "Malformed request"), false);

        const auto& message = parser_->get();
        keepAlive_ = message.keep_alive();
        TWebRequest request;
        request.Method = std::string(message.method_string());
        request.Target = std::string(message.target());
        request.Cookies = std::string(message[http::field::cookie]);
        request.Authorization = std::string(message[http::field::authorization]);
        request.AcceptLanguage = std::string(message[http::field::accept_language]);
        request.ContentType = std::string(message[http::field::content_type]);
        request.Body = message.body();
        request.Peer = peer_;
        request.Secure = secure_;
        // A HEAD request is handed on as GET, so every page answers it; head_ makes Answer leave
        // the body out.
        head_ = message.method() == http::verb::head;
        if (head_) request.Method = "GET";
        // Nothing more is read until the answer is written.
        beast::get_lowest_layer(stream_).expires_never();
        auto self = this->shared_from_this();
        const bool queued = state_->Dispatch(std::move(request), [self](TWebResponse response) {
            // The callback may run on a pool thread. Posting to the stream's executor, the
            // connection's strand, keeps every step of one connection on one thread at a time.
            net::post(self->stream_.get_executor(), [self, response = std::move(response)]() mutable {
                self->Answer(std::move(response), self->keepAlive_);
            });
        });
        // Dispatch refused to queue the request, so the answer is given at once and the connection
        // closes after it.
        if (!queued) Answer(Refusal(503, "The server is busy: try again in a moment"), false);
    }

    void Answer(TWebResponse answer, bool keepAlive) {
        response_ = {};
        response_.version(11);
        response_.result(static_cast<unsigned>(answer.Status));
        response_.reason(Reason(answer.Status));
        response_.set(http::field::server, "talvik-register");
        response_.set(http::field::content_type, answer.ContentType);
        // Set replaces, so these fixed headers come first. The answer's own headers below are
        // inserted, which adds a field even when its name is already present, such as a second
        // Set-Cookie.
        for (const auto& [name, value] : SecurityHeaders(answer.Personal)) response_.set(name, value);
        // Sent only over TLS; 31536000 seconds is 365 days.
        if (secure_) response_.set("Strict-Transport-Security", "max-age=31536000");
        for (const auto& [name, value] : answer.Headers) response_.insert(name, value);
        // Taken before the body is moved, so a HEAD answer still reports the full length.
        const std::size_t size = answer.Body.size();
        if (!head_) response_.body() = std::move(answer.Body);
        response_.content_length(size);
        response_.keep_alive(keepAlive);
        // Stored so that OnWritten closes after a refusal even when the request asked to keep the
        // connection.
        keepAlive_ = keepAlive;
        beast::get_lowest_layer(stream_).expires_after(state_->Limits.WriteTime);
        // A HEAD answer carries the length of the body it leaves out.
        if (head_) {
            // The serializer must live until the header write ends, so it is a member, reset in
            // OnWritten. Split mode stops the write after the header.
            serializer_.emplace(response_);
            serializer_->split(true);
            http::async_write_header(
                stream_, *serializer_,
                [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnWritten(ec); });
            return;
        }
        http::async_write(stream_, response_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            self->OnWritten(ec);
        });
    }

    void OnWritten(beast::error_code ec) {
        serializer_.reset();
        if (ec || !keepAlive_) return Close();
        // Only a keep-alive exchange written without error goes on to the next request.
        Read();
    }

    void Close() {
        beast::error_code ignored;
        if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
            // A TLS close-notify is tried for at most 5 seconds; the socket is closed afterwards
            // whether it succeeded or not.
            beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(5));
            stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {
                beast::error_code e;
                beast::get_lowest_layer(self->stream_).socket().close(e);
            });
        } else {
            stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
            stream_.socket().close(ignored);
        }
    }

    TState* state_;
    Stream stream_;
    std::string peer_;
    bool secure_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    std::optional<http::response_serializer<http::string_body>> serializer_;
    bool keepAlive_ = false;
    bool head_ = false;
};

// Each accepted socket gets its own strand. The loop re-arms after every result, errors included,
// except operation_aborted, which comes when Stop closes the acceptor and ends the loop.
void Accept(TState* state) {
    state->Acceptor->async_accept(net::make_strand(*state->Io), [state](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted) return;
        if (!ec) {
            beast::error_code e;
            const auto endpoint = socket.remote_endpoint(e);
            // "?" is never admitted: the same failure that set it fails the check below, and the
            // socket is closed.
            const std::string peer = e ? std::string("?") : endpoint.address().to_string();
            // Over the bounds the connection is closed at once, before a byte is read.
            if (!e && state->Admit(peer)) {
                beast::tcp_stream stream(std::move(socket));
                if (state->Tls) {
                    std::make_shared<TConnection<beast::ssl_stream<beast::tcp_stream>>>(
                        state, beast::ssl_stream<beast::tcp_stream>(std::move(stream), *state->Tls), peer, true)
                        ->Start();
                } else {
                    std::make_shared<TConnection<beast::tcp_stream>>(state, std::move(stream), peer, false)->Start();
                }
            } else {
                socket.close(e);
            }
        }
        Accept(state);
    });
}

}  // namespace

TWebServer::TWebServer() : state_(std::make_unique<TState>()) {}

TWebServer::~TWebServer() {
    Stop();
    if (thread_.joinable()) thread_.join();
}

// On success the server only listens; nothing is accepted until Run is called.
bool TWebServer::Start(const TWebServerSetup& setup, TWebDispatch dispatch, QString& error) {
    state_->Limits = setup.Limits;
    state_->Dispatch = std::move(dispatch);
    if (!setup.TlsCertificate.isEmpty()) {
        try {
            state_->Tls.emplace(ssl::context::tls_server);
            // SSLv2, SSLv3, TLS 1.0 and TLS 1.1 are switched off, leaving TLS 1.2 and later.
            state_->Tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                                     ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                                     ssl::context::single_dh_use);
            state_->Tls->use_certificate_chain_file(setup.TlsCertificate.toStdString());
            state_->Tls->use_private_key_file(setup.TlsKey.toStdString(), ssl::context::pem);
        } catch (const boost::system::system_error& e) {
            error = QStringLiteral("Cannot use the certificate %1 and key %2: %3")
                        .arg(setup.TlsCertificate, setup.TlsKey, QString::fromStdString(e.code().message()));
            // On a bad certificate or key the context is dropped, so a failed Start never leaves a
            // half-configured TLS context behind.
            state_->Tls.reset();
            return false;
        }
    }
    beast::error_code ec;
    // Host must be a numeric address; a name such as "localhost" fails here.
    const auto address = net::ip::make_address(setup.Host, ec);
    if (ec) {
        error = QStringLiteral("%1 is no IP address").arg(QString::fromStdString(setup.Host));
        return false;
    }
    const tcp::endpoint endpoint(address, setup.Port);
    tcp::acceptor& acceptor = state_->Acceptor.emplace(*state_->Io);
    // Dropping the acceptor makes Port report 0 after any failure.
    const auto fail = [&](const char* what) {
        error = QStringLiteral("Cannot %1 %2 port %3: %4")
                    .arg(QLatin1String(what), QString::fromStdString(setup.Host))
                    .arg(setup.Port)
                    .arg(QString::fromStdString(ec.message()));
        state_->Acceptor.reset();
        return false;
    };
    if (acceptor.open(endpoint.protocol(), ec)) return fail("listen on");
    // Set before bind, so a restarted server can bind a port whose old connections are still
    // closing.
    acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (acceptor.bind(endpoint, ec)) return fail("listen on");
    if (acceptor.listen(net::socket_base::max_listen_connections, ec)) return fail("listen on");
    Accept(state_.get());
    return true;
}

void TWebServer::SetDispatch(TWebDispatch dispatch) { state_->Dispatch = std::move(dispatch); }

// With setup port 0 the system picks a free port, and this reports it; it is 0 before Start or
// after a failed one.
unsigned short TWebServer::Port() const {
    beast::error_code ec;
    return state_->Acceptor ? state_->Acceptor->local_endpoint(ec).port() : 0;
}

// Blocks until the io_context stops. The signal set lives only as long as this call, and SIGINT or
// SIGTERM calls Stop.
void TWebServer::Run(bool handleSignals) {
    std::optional<net::signal_set> stopSignals;
    if (handleSignals) {
        stopSignals.emplace(*state_->Io, SIGINT, SIGTERM);
        stopSignals->async_wait([this](beast::error_code ec, int) {
            if (!ec) Stop();
        });
    }
    state_->Io->run();
}

void TWebServer::RunInBackground() {
    // No signals are handled on this thread; the destructor joins it.
    thread_ = std::thread([this] { Run(false); });
}

void TWebServer::Stop() {
    // Posted, so the acceptor is closed on the io thread. stop makes run return even with
    // connections open, and their handlers stay pending until TState destroys Io.
    net::post(*state_->Io, [state = state_.get()] {
        beast::error_code ec;
        if (state->Acceptor) state->Acceptor->close(ec);
        state->Io->stop();
    });
}

// A lock-free read; a connection being admitted or released at that moment may or may not be
// counted.
int TWebServer::OpenConnections() const { return state_->Open.load(); }
