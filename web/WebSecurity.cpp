/*
 * Hands out random session identifiers, keeps sessions and per-address login failures in two maps
 * under one mutex, and signs login CSRF tokens with an HMAC key drawn once at construction. Open
 * and LoginFailed first sweep both maps of expired entries, while Use and WaitSeconds judge only
 * the entry they look up. All times come from now_, which tests can replace.
 */
#include "WebSecurity.h"

#include <algorithm>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace {

// Each byte becomes two lower-case digits, high half first: 0xA5 gives "a5", so the text is twice
// as long as the input.
std::string Hex(const unsigned char* bytes, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// After the free failures an address waits 2, 4, 8 ... seconds, at most a quarter of
// an hour; a quarter of an hour without a failure forgives it.
constexpr std::chrono::minutes Forgiven{15};

// The fifth failure already costs 2 seconds, the sixth 4, the thirteenth 512. From the fourteenth
// on the answer is a fixed 900 without shifting, so the shift never grows past the int's width.
// Since 900 seconds equals Forgiven, an entry is never dropped while its wait still runs.
int WaitAfter(int failures) {
    const int over = failures - TSessionStore::FreeFailures;
    if (over < 0) return 0;
    return over >= 9 ? 900 : std::min(900, 2 << over);
}

}  // namespace

// With the default 32 bytes the token is 64 hex characters; a failing generator throws rather than
// return a weak token.
std::string RandomToken(int bytes) {
    std::string raw(static_cast<std::size_t>(bytes), '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), bytes) != 1)
        throw std::runtime_error("the system's random generator failed");
    return Hex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

// Empty strings never match, so an absent cookie or token cannot equal another absent one. Strings
// of unequal length are refused before the constant-time compare.
bool SameSecret(const std::string& a, const std::string& b) {
    return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

TSessionStore::TSessionStore() : now_([] { return TWebClock::now(); }), key_(RandomToken()) {}

void TSessionStore::SetClock(std::function<TWebClock::time_point()> now) {
    std::lock_guard lock(mutex_);
    now_ = std::move(now);
}

// Callers must already hold mutex_.
void TSessionStore::DropExpired(TWebClock::time_point now) {
    std::erase_if(sessions_, [&](const auto& s) { return now - s.second.LastUse >= IdleLimit; });
    std::erase_if(failures_, [&](const auto& f) { return now - f.second.Last >= Forgiven; });
}

std::string TSessionStore::Open(const QString& role) {
    std::lock_guard lock(mutex_);
    const auto now = now_();
    DropExpired(now);
    // Full: the session idle longest makes room.
    if (sessions_.size() >= MaxSessions) {
        auto oldest = std::min_element(sessions_.begin(), sessions_.end(), [](const auto& a, const auto& b) {
            return a.second.LastUse < b.second.LastUse;
        });
        sessions_.erase(oldest);
    }
    std::string id = RandomToken();
    sessions_[id] = TWebSession{role, RandomToken(), now};
    return id;
}

// An idle session is removed here on lookup, without waiting for the next sweep. The caller gets a
// copy, so later changes to the map do not reach it.
std::optional<TWebSession> TSessionStore::Use(const std::string& id) {
    std::lock_guard lock(mutex_);
    const auto now = now_();
    const auto found = sessions_.find(id);
    if (found == sessions_.end()) return std::nullopt;
    if (now - found->second.LastUse >= IdleLimit) {
        sessions_.erase(found);
        return std::nullopt;
    }
    found->second.LastUse = now;
    return found->second;
}

void TSessionStore::Close(const std::string& id) {
    std::lock_guard lock(mutex_);
    sessions_.erase(id);
}

// Takes no lock: key_ is only set in the constructor. An HMAC-SHA256 gives 32 bytes, so 64 hex
// characters. A restart draws a new key, so forms served before it no longer match.
std::string TSessionStore::LoginCsrf(const std::string& loginCookie) const {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
         reinterpret_cast<const unsigned char*>(loginCookie.data()), loginCookie.size(), mac, &size);
    return Hex(mac, size);
}

int TSessionStore::WaitSeconds(const std::string& address) {
    std::lock_guard lock(mutex_);
    const auto now = now_();
    const auto found = failures_.find(address);
    if (found == failures_.end()) return 0;
    const auto until = found->second.Last + std::chrono::seconds(WaitAfter(found->second.Count));
    if (now >= until) return 0;
    // Rounded up: with a 4-second wait and 2.5 seconds left, the answer is 3.
    return static_cast<int>(std::chrono::ceil<std::chrono::seconds>(until - now).count());
}

void TSessionStore::LoginFailed(const std::string& address) {
    std::lock_guard lock(mutex_);
    const auto now = now_();
    DropExpired(now);
    // When the map is full, a new address is not counted, but addresses already in it still are.
    if (failures_.size() >= MaxSessions && !failures_.count(address)) return;  // bounded; the oldest are forgiven first
    TFailures& f = failures_[address];
    ++f.Count;
    f.Last = now;
}

void TSessionStore::LoginSucceeded(const std::string& address) {
    std::lock_guard lock(mutex_);
    // One good login wipes the whole count, so the next failure starts again from one.
    failures_.erase(address);
}
