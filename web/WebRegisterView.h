// The register's web view: what each address of the server answers, run on a thread
// of the register's pool with that thread's connection. Who may read what is the
// database's to decide: on PostgreSQL each request runs in a transaction that first
// takes the logged-in person's role (SET LOCAL ROLE), so its row-level security
// filters every row; on SQLite the one user who holds the start's token reads all.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "PageCache.h"
#include "WebLanguage.h"
#include "WebSecurity.h"
#include "WebServer.h"
#include "register/RegisterAddress.h"

class QTranslator;
class TDoseRegister;

// Checks a person's password by opening a PostgreSQL connection as them; true when it
// opened. The connection is closed at once; nothing of the password is kept.
using TPasswordCheck = std::function<bool(const QString& role, const QString& password, QString& error)>;
TPasswordCheck PostgresPasswordCheck(const TRegisterAddress& address);

struct TWebViewSetup {
    bool PostgreSQL = false;
    std::string Token;  // SQLite: the start's token
    TPasswordCheck CheckPassword;
    TDisplayUnits Units = TDisplayUnits::SI;  // of a page whose address names none
    QStringList TranslationFolders;           // where talvik_de.qm is looked for
};

class TRegisterWebView {
public:
    explicit TRegisterWebView(TWebViewSetup setup);
    ~TRegisterWebView();
    // reg is null when the register cannot be opened (openError says why); cache, when
    // given, is the calling thread's, for the answers of its connection.
    TWebResponse Answer(const TWebRequest& request, TDoseRegister* reg, TPageCache* cache, const QString& openError);
    TSessionStore& Sessions() { return sessions_; }

private:
    TWebResponse Respond(const TWebRequest& request, TDoseRegister* reg, TPageCache* cache, const QString& openError);
    TWebViewSetup setup_;
    // Read by every reading thread at once; translate is const.
    std::unique_ptr<QTranslator> german_;
    TSessionStore sessions_;
};

// "role" as an SQL identifier: in double quotes, those inside doubled.
QString QuotedIdentifier(const QString& name);
