/*
 * Finds and builds the version marker that the build stamps into an executable. The prefix is
 * found with a Boyer–Moore–Horspool search, and each hit goes to parseNumbers. A hit without a
 * well-formed "A.B.C.D" and closing byte is skipped by resuming one byte after it. The device
 * overload reads 1 MiB chunks and searches the previous tail joined to each new chunk.
 * fileVersionStamp writes the same layout the parser accepts.
 */
#include "platform/os/FileVersion.h"

#include <QIODevice>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

namespace zv::os {

namespace {

// Built at run time from pieces so the search text itself is less likely to sit whole in a binary.
const std::string_view &stampPrefix()
{
    // Built once, on first call. The view refers to the static string, so it stays valid for the
    // life of the program.
    static const std::string prefix = std::string(1, '\x01') + "ZvFileVersion" + ':';
    static const std::string_view view(prefix);
    return view;
}

constexpr char kStampEnd = '\x01';

// Parses "A.B.C.D\x01" at p; each number 1..5 digits and at most 65535.
std::optional<FileVersion> parseNumbers(const char *p, const char *end)
{
    quint16 parts[4] = {};
    for (int i = 0; i < 4; ++i) {
        int digits = 0;
        quint32 value = 0;
        // Reading stops at six digits, so "123456" fails the check below. "65536" reads five
        // digits but fails on the value.
        while (p < end && *p >= '0' && *p <= '9' && digits < 6) {
            value = value * 10 + quint32(*p - '0');
            ++p;
            ++digits;
        }
        if (digits == 0 || digits > 5 || value > 0xFFFF)
            return std::nullopt;
        parts[i] = quint16(value);
        const char expected = i < 3 ? '.' : kStampEnd;
        if (p >= end || *p != expected)
            return std::nullopt;
        ++p;
    }
    return FileVersion{parts[0], parts[1], parts[2], parts[3]};
}

} // namespace

QString FileVersion::toString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

std::optional<FileVersion> findFileVersionStamp(QByteArrayView bytes)
{
    const std::string_view prefix = stampPrefix();
    const char *begin = bytes.data();
    const char *end = begin + bytes.size();
    if (!begin || bytes.size() < qsizetype(prefix.size()))
        return std::nullopt;
    const std::boyer_moore_horspool_searcher searcher(prefix.begin(), prefix.end());
    const char *from = begin;
    while (from < end) {
        const char *hit = std::search(from, end, searcher);
        if (hit == end)
            break;
        if (auto v = parseNumbers(hit + prefix.size(), end))
            return v;
        from = hit + 1;
    }
    return std::nullopt;
}

std::optional<FileVersion> findFileVersionStamp(QIODevice &device)
{
    // Chunks overlap by more than the longest marker, so none is lost at a chunk boundary.
    constexpr qint64 chunk = 1 << 20;
    // The longest marker the parser accepts: the prefix, four five-digit numbers, three dots and
    // the closing byte.
    const qsizetype overlap = qsizetype(stampPrefix().size()) + 4 * 5 + 3 + 1;
    QByteArray tail;
    while (true) {
        const QByteArray buffer = device.read(chunk);
        if (buffer.isEmpty())
            return std::nullopt;
        const QByteArray window = tail + buffer;
        if (auto v = findFileVersionStamp(QByteArrayView(window)))
            return v;
        tail = window.right(overlap);
    }
}

QByteArray fileVersionStamp(const FileVersion &version)
{
    const std::string_view prefix = stampPrefix();
    return QByteArray(prefix.data(), qsizetype(prefix.size())) + version.toString().toLatin1()
        + kStampEnd;
}

} // namespace zv::os
