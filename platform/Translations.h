// The language of the programs' texts: German where the user's locale asks for it,
// English (the texts as written in the code) otherwise. The toolkit's own dialogs
// (the file chooser, the buttons of a message box) follow the same choice.
#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// The language the user's environment asks texts in, as gettext reads it: LC_ALL,
// else LC_MESSAGES, else LANG names the locale; the C or POSIX locale (or none)
// means English whatever LANGUAGE says, another locale lets LANGUAGE's list (a:b:c)
// choose first. Returns the first language with a translation ("de"), or "en".
QString MessagesLanguage();

// Loads the program's translation and the toolkit's for MessagesLanguage() into the
// application. A missing file leaves the English texts; that is no error, since
// English is the source. Returns the language whose texts are now in use.
QString InstallTranslations(QCoreApplication& application);

// Where the program's .qm files are looked for: beside the program in a build folder
// (translations/), then as installed (../share/talvik/translations).
QStringList TranslationFolders();
