// Each reader's language and units: the web view answers every browser in the language
// it prefers (German or English, from Accept-Language) and in the units the page was
// asked in (units=si or units=us in the address, else the server's default). The
// program's translators are the whole process's and follow the server's own locale, so
// the pages never use them: each text is looked up in the German translation by hand.
#pragma once

#include <memory>
#include <string>

#include <QString>
#include <QStringList>

#include "registerwindow/RegisterModels.h"

enum class TWebLanguage { English, German };

// The language a browser prefers of the two, by the q-values of its Accept-Language
// ("de-AT,de;q=0.9,en;q=0.8"); English when it names neither or nothing.
TWebLanguage PreferredLanguage(const std::string& acceptLanguage);

// "si" or "us", as the addresses carry them; false for anything else.
bool ParseUnits(const QString& text, TDisplayUnits& units);
const char* UnitsCode(TDisplayUnits units);

class QTranslator;

// The German translation of the pages, from the first of the folders that has it
// (TranslationFolders(): beside the program, or as installed); null when none has it,
// and the pages are then English, as the program's windows would be.
std::unique_ptr<QTranslator> LoadGermanTranslation(const QStringList& folders);

struct TWebReader {
    TWebLanguage Language = TWebLanguage::English;
    TDisplayUnits Units = TDisplayUnits::SI;
    const QTranslator* German = nullptr;  // the loaded translation, used for German readers

    // The page's text in the reader's language (texts marked in the context WebView).
    QString Text(const char* source) const;
    // For the texts the window shares (statuses, their explanation): German numbers
    // take the decimal comma, as the window shows them under a German locale.
    TReaderLanguage Forms() const;
    const char* LanguageCode() const { return Language == TWebLanguage::German ? "de" : "en"; }
    // "units=us": what every link of a page carries, so that the next page keeps them.
    QString UnitsQuery() const;
};
