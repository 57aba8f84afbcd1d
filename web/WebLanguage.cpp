/*
 * Picks a reader's language from Accept-Language, converts units codes both ways, and gives a
 * reader's translator and decimal separator for looking up texts.
 */
#include "WebLanguage.h"

#include <algorithm>

#include <QStringList>
#include <QTranslator>

std::unique_ptr<QTranslator> LoadGermanTranslation(const QStringList& folders) {
    auto translator = std::make_unique<QTranslator>();
    for (const QString& folder : folders)
        if (translator->load(QStringLiteral("talvik_de"), folder)) return translator;
    return nullptr;
}

TWebLanguage PreferredLanguage(const std::string& acceptLanguage) {
    double german = 0, english = 0;
    const QStringList ranges = QString::fromStdString(acceptLanguage).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < ranges.size(); ++i) {
        const QStringList parts = ranges[i].split(QLatin1Char(';'));
        const QString tag = parts[0].trimmed().toLower();
        double q = 1;
        for (int p = 1; p < parts.size(); ++p) {
            const QString parameter = parts[p].trimmed();
            if (!parameter.startsWith(QLatin1String("q="))) continue;
            bool ok = false;
            q = parameter.mid(2).toDouble(&ok);
            // A q that is malformed or outside 0 to 1 counts as 0, which drops the range below.
            if (!ok || q < 0 || q > 1) q = 0;
        }
        const QString primary = tag.section(QLatin1Char('-'), 0, 0);
        // Of equal q-values the one named first is preferred.
        const double weight = q - i * 1e-6;
        if (q <= 0) continue;
        if (primary == QLatin1String("de")) german = std::max(german, weight);
        // The wildcard counts for English only, so "*" alone gives English.
        if (primary == QLatin1String("en") || tag == QLatin1String("*")) english = std::max(english, weight);
    }
    return german > english ? TWebLanguage::German : TWebLanguage::English;
}

bool ParseUnits(const QString& text, TDisplayUnits& units) {
    if (text == QLatin1String("si"))
        units = TDisplayUnits::SI;
    else if (text == QLatin1String("us"))
        units = TDisplayUnits::US;
    else
        return false;
    return true;
}

// Every value other than US gives "si".
const char* UnitsCode(TDisplayUnits units) { return units == TDisplayUnits::US ? "us" : "si"; }

QString TWebReader::Text(const char* source) const { return Forms().Text("WebView", source); }

// English readers get the default forms; German readers get the loaded translator and a decimal
// comma.
TReaderLanguage TWebReader::Forms() const {
    TReaderLanguage forms;
    if (Language == TWebLanguage::German) {
        forms.Translator = German;
        forms.DecimalSeparator = QLatin1Char(',');
    }
    return forms;
}

QString TWebReader::UnitsQuery() const { return QStringLiteral("units=") + QLatin1String(UnitsCode(Units)); }
