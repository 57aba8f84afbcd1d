#include "Windows1252.h"

namespace {
// 0x80..0x9F; 0 marks the five bytes the code page leaves undefined, which read back
// as the C1 control character of the same number so that nothing is lost.
constexpr char16_t HighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char Encode(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (HighControls[i] == c || (HighControls[i] == 0 && c == 0x80 + i)) return static_cast<char>(0x80 + i);
    return '?';
}
}  // namespace

QByteArray ToWindows1252(const QString& text) {
    // One byte per character at most, written in place: the export encodes every line.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    const QChar* in = text.constData();
    const qsizetype size = text.size();
    qsizetype n = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = in[i];
        if (c.isHighSurrogate() && i + 1 < size && in[i + 1].isLowSurrogate()) {
            ++i;  // one character outside the basic plane, one replacement
            out[n++] = '?';
            continue;
        }
        out[n++] = Encode(c.unicode());
    }
    bytes.truncate(n);
    return bytes;
}

bool FitsWindows1252(const QString& text) {
    for (const QChar c : text)
        if (c != QLatin1Char('?') && Encode(c.unicode()) == '?') return false;  // surrogates included
    return true;
}

QStringList CharactersOutsideWindows1252(const QString& text) {
    QStringList found;
    for (const char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        if (!FitsWindows1252(character) && !found.contains(character)) found << character;
    }
    return found;
}

QString FromWindows1252(const char* bytes, int length) {
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80 && b <= 0x9F && HighControls[b - 0x80] != 0)
            text.append(QChar(HighControls[b - 0x80]));
        else
            text.append(QChar(b));
    }
    return text;
}

QString FromWindows1252(const QByteArray& bytes) {
    return FromWindows1252(bytes.constData(), static_cast<int>(bytes.size()));
}
