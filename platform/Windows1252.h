// The instrument's texts, the data file's comment and the export are single-byte
// Windows-1252 ("³" is 0xB3, "µ" 0xB5, "±" 0xB1). A character the code page lacks is
// written as "?".
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

QByteArray ToWindows1252(const QString& text);
// True when every character of text has a byte in the code page.
bool FitsWindows1252(const QString& text);
// The characters of text that the code page lacks, each once, in the order met.
QStringList CharactersOutsideWindows1252(const QString& text);
QString FromWindows1252(const QByteArray& bytes);
QString FromWindows1252(const char* bytes, int length);
