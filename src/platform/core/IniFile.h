#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace zv {

// A private-profile settings file: section and key names match without regard to case, a missing
// file, section or key reads as the caller's default. Reads use the snapshot taken at load; every
// change re-reads the file, changes that one key or section and puts a new file in place by
// rename, so other writers' keys survive and no reader ever sees a half-written file.
class IniFile {
public:
    enum class Encoding { Utf8, Windows1252, Utf16LE };

    explicit IniFile(const QString &fileName);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    const QString &fileName() const;
    bool exists() const; // the file existed at the last load
    void reload();
    // Replaces the snapshot with these bytes (as if read from the file).
    void loadData(const QByteArray &data);
    // Writes the snapshot back as a whole (a damaged file's intact keys, cleanly).
    bool rewrite();
    Encoding encoding() const; // of the last load

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    bool isSectionEmpty(const QString &section) const; // absent or without keys
    bool hasNoSections() const;                        // nothing but possibly comments
    // A present key gives its value (possibly empty), with one pair of surrounding quotes removed.
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Decimal, or hexadecimal with "$" or "0x"; anything else gives the default.
    int readInt(const QString &section, const QString &key, int defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // Write-through changes; false when the file could not be written (nothing changed on disk).
    // A change that changes nothing does not touch the file.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool removeKey(const QString &section, const QString &key);
    bool removeSection(const QString &section);
    // Removes the file; true when it is gone afterwards.
    bool removeFile();

    // How changes are written: UTF-8 always (default), or in the encoding the file was read in
    // when every character fits (for files that belong to other programs).
    void setKeepEncoding(bool keep);
    // Why the last change or removal failed (empty after a success).
    QString lastError() const;

    // The last load read the whole file: it could be opened and held no NUL bytes, broken section
    // headers or lines that are neither comments, headers nor keys. Keys that were intact are read
    // all the same; writing such a file back would drop what could not be read.
    bool isIntact() const;
    // Copies the file as it is on disk beside it, as "<name>.<tag>-<date-time>"; returns the
    // copy's name, empty when there was nothing to copy or the copy failed.
    QString keepCopy(const QString &tag) const;

    // The bytes of the file as it would be written now (tests and the fuzz target).
    QByteArray serialize() const;

    // Decides the encoding per file: UTF-16LE with its mark, valid UTF-8, else Windows-1252.
    static QString decode(const QByteArray &data, Encoding *encoding = nullptr);
    // On a case-sensitive file system, finds `name` in `dir` without regard to case as Windows
    // would; gives dir + name when nothing matches.
    static QString findFile(const QString &dir, const QString &name);
    // Folder of the running executable, with a trailing "/".
    static QString executableDir();
    // `dir` with exactly one trailing "/" (empty stays empty).
    static QString withTrailingSlash(const QString &dir);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zv
