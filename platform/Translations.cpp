/*
 * Picks the language for messages from the environment, as gettext does, and loads the matching
 * translations into the application. MessagesLanguage reads the locale variables and then
 * LANGUAGE, and accepts English or a language listed in Translated. InstallTranslations loads the
 * program's .qm file from the first folder that has it, then Qt's own file; the application owns
 * both translators.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

namespace {
// The languages the package carries besides English.
const QStringList Translated = {QStringLiteral("de")};

// "de_DE.UTF-8@euro" -> "de"; "C", "POSIX" and "" -> "".
QString LanguageOf(const QString& locale) {
    QString language = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    // Splitting on '-' as well also turns forms such as "de-AT" into "de".
    language = language.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    if (language == QLatin1String("c") || language == QLatin1String("posix")) return QString();
    return language;
}

QString MessagesLocale() {
    // The first variable that is set and not empty wins; one set to empty falls through to the
    // next.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) return value;
    }
    return QString();
}
}  // namespace

QString MessagesLanguage() {
    const QString locale = LanguageOf(MessagesLocale());
    if (locale.isEmpty()) return QStringLiteral("en");
    QStringList wanted;
    for (const QString& entry : qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        wanted << LanguageOf(entry);
    // The locale goes last, so LANGUAGE's entries come first: with LANGUAGE=fr:de and LANG=en_US
    // the list is fr, de, en; fr has no translation, so "de" is chosen.
    wanted << locale;
    for (const QString& language : wanted) {
        // English ends the search at once, so an earlier "en" in LANGUAGE beats a later "de".
        if (language == QLatin1String("en")) return language;
        if (Translated.contains(language)) return language;
    }
    return QStringLiteral("en");
}

QStringList TranslationFolders() {
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.filePath(QStringLiteral("translations")),
            QDir::cleanPath(program.filePath(QStringLiteral("../share/talvik/translations")))};
}

QString InstallTranslations(QCoreApplication& application) {
    const QString language = MessagesLanguage();
    if (language == QLatin1String("en")) return language;
    // The application is the parent, so it frees the translator; the delete below only covers a
    // failed load.
    auto* own = new QTranslator(&application);
    bool loaded = false;
    for (const QString& folder : TranslationFolders()) {
        if (own->load(QStringLiteral("talvik_") + language, folder)) {
            loaded = true;
            break;
        }
    }
    // Without the program's own file, Qt's translation is not loaded either, so the buttons stay
    // English like the rest of the texts.
    if (!loaded) {
        delete own;
        return QStringLiteral("en");
    }
    QCoreApplication::installTranslator(own);
    // Qt's own texts: the standard buttons, the file chooser.
    auto* toolkit = new QTranslator(&application);
    if (toolkit->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(toolkit);
    else
        delete toolkit;
    return language;
}
