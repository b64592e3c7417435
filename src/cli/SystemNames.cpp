/*
 * Tells apart byte names that survive Qt's file-name decoding from those that do not, and renders
 * any bytes readably for a message. readsBack round-trips the bytes through Qt's codec. shownBytes
 * walks them one valid UTF-8 sequence at a time, using validSequence. currentFolderBytes fetches
 * the working folder's raw bytes.
 */
#include "cli/SystemNames.h"

#include <QFile>
#include <cstdint>

#ifndef Q_OS_WIN
#include <cerrno>
#include <unistd.h>
#endif

namespace kinloom::cli {

namespace {
// The length of the valid UTF-8 sequence at the start of text (no overlong form, no surrogate,
// nothing beyond U+10FFFF); 0 when there is none.
qsizetype validSequence(const unsigned char* text, qsizetype left) {
    const unsigned char lead = text[0];
    if (lead < 0x80) return 1;
    qsizetype length = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    // The lead byte sets the sequence length, its payload bits and the least code that length may
    // carry. For example, 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80, so
    // the length is 2.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    if (left < length) return 0;
    for (qsizetype k = 1; k < length; ++k) {
        if ((text[k] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (text[k] & 0x3Fu);
    }
    // Rejects overlong forms (0xC0 0x80 decodes to 0, below 0x80), UTF-16 surrogate codes and
    // codes past U+10FFFF.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}
} // namespace

bool readsBack(const QByteArray& bytes) {
    // Equal only when decoding lost nothing; a byte replaced by U+FFFD does not encode back to
    // itself.
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

QString shownBytes(const QByteArray& bytes) {
    QString shown;
    const auto* text = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = validSequence(text + at, bytes.size() - at);
        // An invalid byte, or a single-byte control character, becomes one escape, and the walk
        // moves on by one byte. A broken sequence therefore costs only its lead byte, and the
        // following bytes are tried afresh.
        if (length == 0 || (length == 1 && (text[at] < 0x20 || text[at] == 0x7F))) {
            shown += QString::asprintf("\\x%02X", static_cast<unsigned>(text[at]));
            ++at;
            continue;
        }
        shown += QString::fromUtf8(bytes.constData() + at, length);
        at += length;
    }
    return shown;
}

QByteArray currentFolderBytes() {
#ifdef Q_OS_WIN
    return {};
#else
    // Starts at 4096 bytes and doubles while getcwd reports ERANGE; the last attempt uses 2 MiB.
    // Any other error, or a path longer than that, gives an empty result.
    QByteArray path(4096, '\0');
    for (;;) {
        if (::getcwd(path.data(), static_cast<std::size_t>(path.size())))
            return QByteArray(path.constData()); // up to its terminating zero
        if (errno != ERANGE || path.size() > (1 << 20)) return {};
        path.resize(path.size() * 2);
    }
#endif
}

} // namespace kinloom::cli
