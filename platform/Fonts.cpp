/*
 * Gives two font families substitute faces, tried in order, for when the families themselves are
 * missing.
 */
#include "Fonts.h"

#include <QFont>

void InstallFontSubstitutions() {
    for (const char* face : {"MS Sans Serif", "Tahoma"})
        QFont::insertSubstitutions(QString::fromLatin1(face), {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
}
