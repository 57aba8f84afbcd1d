/*
 * Converts between raw file name bytes and text so that the text always encodes back to the same
 * bytes. DecodeFileName reads valid UTF-8 as code points and turns every other byte of 0x80 or
 * above into a private-use escape character. EncodeFileName turns those escapes back into single
 * bytes and everything else into UTF-8. OneLine escapes a text for display and shows escaped bytes
 * as the byte values they stand for.
 */
#include "FileNames.h"

namespace {

constexpr char32_t EscapedByteBase = 0xEF00;  // byte b (0x80 to 0xFF) is U+EF00 + b

// True for the 128 escapes of bytes 0x80 to 0xFF; an ASCII byte is never escaped, so U+EF00 to
// U+EF7F stay ordinary characters.
bool IsEscapedByte(char32_t c) { return c >= EscapedByteBase + 0x80 && c <= EscapedByteBase + 0xFF; }

// The code point of the UTF-8 sequence at bytes[i], and its length; 0 when the bytes
// there are no UTF-8 (a stray continuation byte, a sequence cut short, an overlong
// form, a surrogate or a value beyond U+10FFFF).
int Utf8Sequence(const QByteArray& bytes, qsizetype i, char32_t& c) {
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    int length = 0;
    char32_t least = 0;
    // Lead bytes C0 and C1 are left out because they could only start an overlong two-byte form;
    // F5 and above would exceed U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is no UTF-8: the decoder escapes its lead byte
    // alone and looks at the following bytes again.
    if (i + length > bytes.size()) return 0;
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // The least value catches overlong forms: E0 80 80 decodes to 0, which is below 0x800, and is
    // refused.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

QString DecodeFileName(const QByteArray& bytes, bool* representable) {
    if (representable) *representable = true;
    QString name;
    name.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            name += QChar(lead);
            ++i;
            continue;
        }
        char32_t c = 0;
        const int length = Utf8Sequence(bytes, i, c);
        if (length == 0) {
            // A byte that starts no valid sequence becomes U+EF00 + byte, so 0xE9 gives U+EFE9;
            // decoding resumes at the very next byte.
            name += QChar(static_cast<char16_t>(EscapedByteBase + lead));
            ++i;
            continue;
        }
        // Real UTF-8 spelling an escape character (EF BF A9 for U+EFE9) would encode back to the
        // single byte 0xE9, not its three bytes, so the name is marked unrepresentable.
        if (IsEscapedByte(c) && representable) *representable = false;
        name += QString::fromUcs4(&c, 1);
        i += length;
    }
    return name;
}

QByteArray EncodeFileName(const QString& name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        } else if (name[i].isSurrogate()) {
            c = 0xFFFD;  // no text this program makes holds half a pair
        }
        if (IsEscapedByte(c)) {
            bytes += static_cast<char>(c - EscapedByteBase);
        } else if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (c >> 18));
            bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

QString OneLine(const QString& text) {
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': line += QStringLiteral("\\\\"); break;
        case '\n': line += QStringLiteral("\\n"); break;
        case '\r': line += QStringLiteral("\\r"); break;
        case '\t': line += QStringLiteral("\\t"); break;
        default:
            // Control characters other than the four named above are written by their code in hex,
            // padded to at least two digits.
            if (c.category() == QChar::Other_Control)
                line += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else if (IsEscapedByte(c.unicode()))
                line += QStringLiteral("\\x%1").arg(c.unicode() - EscapedByteBase, 2, 16, QLatin1Char('0'));
            else if (c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
                line += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                line += c;
        }
    }
    return line;
}
