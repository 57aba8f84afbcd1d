/*
 * Registers Liberation Sans, then Arial, as substitutes for both older face names.
 */
#include "Fonts.h"

#include <QFont>
#include <QStringList>

void InstallFontSubstitutions() {
    for (const char* face : {"MS Sans Serif", "Tahoma"})
        QFont::insertSubstitutions(QString::fromLatin1(face),
                                   QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
}
