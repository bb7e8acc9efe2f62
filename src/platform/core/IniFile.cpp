#include "platform/core/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>

#include "platform/core/SaveFile.h"

// Text reaches the parser as UTF-8 already decoded here, so it needs no converter of its own.
#define SI_NO_CONVERSION
// The packaged header keeps the template bodies behind this switch; this unit instantiates them.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

// CSimpleIniA is the variant whose section and key names match without regard to case.

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace zv {

namespace {

// Windows-1252 bytes 0x80..0x9F; the five unassigned ones map to the same C1 code points, as the
// Windows conversion does, so every byte has a character and the mapping goes both ways.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isValidUtf8(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype n = data.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned int minimum = 0;
        unsigned int cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, minimum = 0x80, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, minimum = 0x800, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, minimum = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

QString fromWindows1252(const QByteArray &data)
{
    QString s;
    s.reserve(data.size());
    for (const char ch : data) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b <= 0x9F)
            s.append(QChar(kCp1252High[b - 0x80]));
        else
            s.append(QChar(b));
    }
    return s;
}

// Empty optional when some character has no Windows-1252 byte.
std::optional<QByteArray> toWindows1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        bool found = false;
        for (int k = 0; k < 32; ++k) {
            if (kCp1252High[k] == u) {
                out.append(static_cast<char>(0x80 + k));
                found = true;
                break;
            }
        }
        if (!found)
            return std::nullopt;
    }
    return out;
}

bool parseInt(QString s, int *value)
{
    s = s.trimmed();
    bool negative = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.startsWith(u'-');
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith(u'$')) {
        base = 16, s.remove(0, 1);
    } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16, s.remove(0, 2);
    } else if (s.startsWith(u'x', Qt::CaseInsensitive)) {
        base = 16, s.remove(0, 1);
    }
    if (s.isEmpty())
        return false;
    for (const QChar c : s) {
        // toLongLong would also accept blanks and signs inside; the whole text must be digits.
        if (!(c.isDigit() || (base == 16 && QStringLiteral("abcdefABCDEF").contains(c))) || c.unicode() > 0x7F)
            return false;
    }
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok, base);
    if (!ok)
        return false;
    const qlonglong r = negative ? -v : v;
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        return false;
    *value = static_cast<int>(r);
    return true;
}

std::string u8(const QString &s)
{
    return s.toUtf8().toStdString();
}

// The parse of one file's bytes, with what is needed to write it back the same way.
struct Parsed {
    std::unique_ptr<CSimpleIniA> ini;
    IniFile::Encoding encoding = IniFile::Encoding::Utf8;
    bool bom = false;
    bool crlf = false;
    bool intact = true;
};

} // namespace

struct IniFile::Private {
    QString fileName;
    bool exists = false;
    Encoding encoding = Encoding::Utf8;
    bool bom = false;
    bool crlf = false;
    bool keepEncoding = false;
    bool intact = true;
    mutable QString error;
    std::unique_ptr<CSimpleIniA> ini;

    // Re-reads the file, applies one change and, when it changed anything, puts the new file in
    // place.
    bool change(const std::function<bool(CSimpleIniA &)> &edit);
    // Puts `bytes` in place of the file through a new file and a rename.
    bool save(const QByteArray &bytes) const;
    // Takes a parse as the snapshot.
    void adopt(Parsed &parsed);
};

namespace {

// Calls `f` with each line (its line break included) and the line trimmed.
template <typename F>
void forEachLine(const QString &text, F f)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        end = end < 0 ? text.size() : end + 1;
        const QStringView line = QStringView(text).mid(start, end - start);
        f(line, line.trimmed());
        start = end;
    }
}

// The name in a trimmed header line, up to its "]" or, when that is missing, the line's end.
QStringView sectionName(QStringView t)
{
    const qsizetype close = t.indexOf(u']');
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

// The text with what a private-profile reader cannot use taken out: NUL characters (a torn write
// leaves them), lines that are neither blank, comments, section headers nor keys. A header that
// lost its closing bracket still opens its section. `intact` tells whether anything was changed.
QString withoutDamage(const QString &text, bool *intact)
{
    *intact = true;
    QString clean = text;
    if (clean.contains(QChar(0))) {
        clean.remove(QChar(0));
        *intact = false;
    }
    QString out;
    out.reserve(clean.size());
    forEachLine(clean, [&](QStringView line, QStringView t) {
        if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#')) {
            out.append(line);
        } else if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            const QStringView rest = close < 0 ? QStringView() : t.mid(close + 1).trimmed();
            if (close > 0 && (rest.isEmpty() || rest.startsWith(u';') || rest.startsWith(u'#'))) {
                out.append(line); // a comment may follow the header
            } else {
                const QStringView name = sectionName(t);
                *intact = false;
                if (!name.isEmpty() && !name.contains(u'['))
                    out.append(u'[' + name.toString() + QStringLiteral("]\n"));
            }
        } else if (t.indexOf(u'=') > 0) {
            out.append(line);
        } else {
            *intact = false;
        }
    });
    return out;
}

Parsed parse(const QByteArray &data)
{
    Parsed p;
    const QString text = withoutDamage(IniFile::decode(data, &p.encoding), &p.intact);
    p.bom = data.startsWith("\xEF\xBB\xBF") || data.startsWith("\xFF\xFE");
    p.crlf = text.contains(QLatin1String("\r\n"));
    p.ini = std::make_unique<CSimpleIniA>(true, false, false);
    p.ini->SetSpaces(false);
    const QByteArray utf8 = text.toUtf8();
    if (p.ini->LoadData(utf8.constData(), static_cast<size_t>(utf8.size())) < 0) {
        p.ini->Reset();
        p.intact = false;
    }
    return p;
}

// Bytes of the file as it is on disk now; empty when missing. False (with the reason) when it
// exists but cannot be read, so a write does not replace a file it never saw.
bool readDisk(const QString &fileName, QByteArray *data, bool *exists, QString *error = nullptr)
{
    QFile f(fileName);
    *exists = f.exists();
    data->clear();
    if (!*exists)
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    *data = f.readAll();
    return true;
}

QByteArray toUtf16(const QString &text)
{
    QByteArray out("\xFF\xFE", 2);
    for (const QChar ch : text) {
        out.append(static_cast<char>(ch.unicode() & 0xFF));
        out.append(static_cast<char>(ch.unicode() >> 8));
    }
    return out;
}

// The bytes in the preferred encoding, unless the next read would decide the encoding otherwise
// (Windows-1252 bytes that happen to be valid UTF-8 or to start like a byte-order mark, text
// UTF-8 cannot carry): then the first encoding that reads back as the same text.
QByteArray encode(const QString &text, IniFile::Encoding encoding, bool bom, bool keepEncoding)
{
    auto readsBack = [&](const QByteArray &b) { return IniFile::decode(b) == text; };
    if (keepEncoding && encoding == IniFile::Encoding::Windows1252) {
        if (auto bytes = toWindows1252(text); bytes && readsBack(*bytes))
            return *bytes;
    }
    if (keepEncoding && encoding == IniFile::Encoding::Utf16LE)
        return toUtf16(text);
    const QByteArray utf8 = text.toUtf8();
    const QByteArray withBom = QByteArray("\xEF\xBB\xBF") + utf8;
    const bool preferBom = bom && encoding == IniFile::Encoding::Utf8;
    for (const QByteArray &b : preferBom ? QList<QByteArray>{withBom, utf8} : QList<QByteArray>{utf8, withBom}) {
        if (readsBack(b))
            return b;
    }
    return toUtf16(text);
}

QByteArray serializeIni(const CSimpleIniA &ini, IniFile::Encoding encoding, bool bom, bool crlf, bool keepEncoding)
{
    std::string out;
    ini.Save(out, false);
    QString text = QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
    if (crlf)
        text.replace(u'\n', QLatin1String("\r\n"));
    return encode(text, encoding, bom, keepEncoding);
}

// The text without the lines of every section named `section` (header to the next header), the
// rest byte for byte as it was.
QString withoutSection(const QString &text, const QString &section, bool *changed)
{
    QString out;
    out.reserve(text.size());
    bool inside = false;
    *changed = false;
    forEachLine(text, [&](QStringView line, QStringView t) {
        if (t.startsWith(u'['))
            inside = sectionName(t).compare(section, Qt::CaseInsensitive) == 0;
        if (inside)
            *changed = true;
        else
            out.append(line);
    });
    return out;
}

} // namespace

IniFile::IniFile(const QString &fileName) : d(std::make_unique<Private>())
{
    d->fileName = fileName;
    reload();
}

IniFile::~IniFile() = default;

const QString &IniFile::fileName() const
{
    return d->fileName;
}

bool IniFile::exists() const
{
    return d->exists;
}

IniFile::Encoding IniFile::encoding() const
{
    return d->encoding;
}

void IniFile::reload()
{
    QByteArray data;
    bool exists = false;
    const bool read = readDisk(d->fileName, &data, &exists);
    loadData(data);
    d->exists = exists;
    // A file that is there but cannot be opened was not read at all.
    d->intact = d->intact && read;
}

void IniFile::loadData(const QByteArray &data)
{
    Parsed p = parse(data);
    d->adopt(p);
    d->exists = true;
}

bool IniFile::rewrite()
{
    const QByteArray bytes = serialize();
    if (!d->save(bytes))
        return false;
    loadData(bytes);
    return true;
}

QString IniFile::lastError() const
{
    return d->error;
}

bool IniFile::isIntact() const
{
    return d->intact;
}

QString IniFile::keepCopy(const QString &tag) const
{
    QFile original(d->fileName);
    if (!original.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = original.readAll();
    if (original.error() != QFileDevice::NoError)
        return {};
    const QString base = d->fileName + u'.' + tag + u'-'
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + u'-' + QString::number(n);
    return trySaveFile(name, bytes, &d->error) ? name : QString();
}

bool IniFile::hasSection(const QString &section) const
{
    return d->ini->GetSection(u8(section).c_str()) != nullptr;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return d->ini->GetValue(u8(section).c_str(), u8(key).c_str(), nullptr) != nullptr;
}

bool IniFile::isSectionEmpty(const QString &section) const
{
    return d->ini->GetSectionSize(u8(section).c_str()) <= 0;
}

bool IniFile::hasNoSections() const
{
    CSimpleIniA::TNamesDepend sections;
    d->ini->GetAllSections(sections);
    return sections.empty();
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const char *v = d->ini->GetValue(u8(section).c_str(), u8(key).c_str(), nullptr);
    if (!v)
        return defaultValue;
    QString s = QString::fromUtf8(v);
    // The private-profile reader drops one pair of matching quotes around a value.
    if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front())
        s = s.mid(1, s.size() - 2);
    return s;
}

int IniFile::readInt(const QString &section, const QString &key, int defaultValue) const
{
    int v = 0;
    return parseInt(readString(section, key), &v) ? v : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInt(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A line break cannot be stored in a private-profile value; it would cut the line.
    QString oneLine = value;
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
    const std::string s = u8(section), k = u8(key), v = u8(oneLine);
    return d->change([&](CSimpleIniA &ini) {
        const char *current = ini.GetValue(s.c_str(), k.c_str(), nullptr);
        if (current && v == current)
            return false;
        return ini.SetValue(s.c_str(), k.c_str(), v.c_str(), nullptr, true) >= 0;
    });
}

bool IniFile::removeKey(const QString &section, const QString &key)
{
    const std::string s = u8(section), k = u8(key);
    return d->change([&](CSimpleIniA &ini) { return ini.Delete(s.c_str(), k.c_str(), false); });
}

bool IniFile::removeSection(const QString &section)
{
    // Done on the text, as the private-profile writer does, so that the rest of a file that
    // belongs to another program keeps every line as it was.
    QByteArray data;
    bool exists = false;
    if (!readDisk(d->fileName, &data, &exists, &d->error))
        return false;
    Encoding enc = Encoding::Utf8;
    const QString text = decode(data, &enc);
    bool changed = false;
    const QString rest = withoutSection(text, section, &changed);
    if (changed) {
        const bool bom = data.startsWith("\xEF\xBB\xBF") || data.startsWith("\xFF\xFE");
        data = encode(rest, enc, bom, d->keepEncoding);
        if (!d->save(data))
            return false;
    }
    loadData(data);
    d->exists = exists;
    return true;
}

bool IniFile::removeFile()
{
    QFile f(d->fileName);
    if (f.exists() && !f.remove()) {
        d->error = f.errorString();
        return false;
    }
    d->error.clear();
    loadData({});
    d->exists = false;
    return true;
}

void IniFile::setKeepEncoding(bool keep)
{
    d->keepEncoding = keep;
}

QByteArray IniFile::serialize() const
{
    return serializeIni(*d->ini, d->encoding, d->bom, d->crlf, d->keepEncoding);
}

bool IniFile::Private::change(const std::function<bool(CSimpleIniA &)> &edit)
{
    QByteArray data;
    bool onDisk = false;
    if (!readDisk(fileName, &data, &onDisk, &error))
        return false;
    Parsed p = parse(data);
    if (edit(*p.ini)) {
        const QByteArray bytes = serializeIni(*p.ini, p.encoding, p.bom, p.crlf, keepEncoding);
        if (!save(bytes))
            return false;
        onDisk = true;
        p = parse(bytes);
    }
    adopt(p);
    exists = onDisk;
    return true;
}

void IniFile::Private::adopt(Parsed &p)
{
    ini = std::move(p.ini);
    encoding = p.encoding;
    bom = p.bom;
    crlf = p.crlf;
    intact = p.intact;
}

bool IniFile::Private::save(const QByteArray &bytes) const
{
    error.clear();
    return trySaveFile(fileName, bytes, &error);
}

QString IniFile::decode(const QByteArray &data, Encoding *encoding)
{
    Encoding e = Encoding::Utf8;
    QString text;
    if (data.startsWith("\xFF\xFE")) {
        e = Encoding::Utf16LE;
        const qsizetype n = (data.size() - 2) / 2;
        text.resize(n);
        for (qsizetype i = 0; i < n; ++i) {
            const auto lo = static_cast<unsigned char>(data[2 + 2 * i]);
            const auto hi = static_cast<unsigned char>(data[3 + 2 * i]);
            text[i] = QChar(static_cast<char16_t>(lo | (hi << 8)));
        }
    } else if (data.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(data.constData() + 3, data.size() - 3);
    } else if (isValidUtf8(data)) {
        text = QString::fromUtf8(data);
    } else {
        e = Encoding::Windows1252;
        text = fromWindows1252(data);
    }
    if (encoding)
        *encoding = e;
    return text;
}

QString IniFile::withTrailingSlash(const QString &dir)
{
    if (dir.isEmpty())
        return dir;
    QString p = dir;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p.endsWith(u'/') ? p : p + u'/';
}

QString IniFile::findFile(const QString &dir, const QString &name)
{
    const QString base = withTrailingSlash(dir);
    const QString exact = base + name;
    if (QFileInfo::exists(exact))
        return exact;
    const QDir folder(dir.isEmpty() ? QStringLiteral(".") : dir);
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return base + n;
    }
    return exact;
}

QString IniFile::executableDir()
{
    if (QCoreApplication::instance())
        return withTrailingSlash(QCoreApplication::applicationDirPath());
    return withTrailingSlash(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath());
}

} // namespace zv
