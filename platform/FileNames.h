// File names as the system keeps them: bytes, which need not be UTF-8. A data file
// copied from an older PC may be named in Latin-1 ("M\xe9lanie.tvk"); Qt's own
// decoding turns such bytes into U+FFFD and the name then reaches no file.
//
// The program's text form of a name decodes what is UTF-8 as UTF-8 and keeps every
// other byte b as the private-use character U+EF00 + b (U+EF80 to U+EFFF), so that the
// text encodes back to exactly the bytes it came from. Only a name that itself holds
// one of those 128 characters cannot be told apart from an undecodable byte: such a
// name cannot be represented, and whoever walks folders names it as such.
//
// Every open, stat and exec of a name the program was given goes through
// EncodeFileName; texts shown to the user go through OneLine.
#pragma once

#include <QByteArray>
#include <QString>

// Never fails. representable, when given, says whether the text encodes back to bytes.
QString DecodeFileName(const QByteArray& bytes, bool* representable = nullptr);
QByteArray EncodeFileName(const QString& name);

// A text on one line of its own: a line break, tab or other control character is
// written as \n, \r, \t or \xHH, a line or paragraph separator as \uHHHH, a byte of a
// name that is no UTF-8 as \xHH, and a backslash as \\, so that a name or comment can
// neither forge a line of its own nor bring raw control bytes to the reader.
QString OneLine(const QString& text);
