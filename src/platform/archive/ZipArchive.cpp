/*
 * Packs files into a ZIP, reads archives back to check them, and extracts entries flat into one
 * folder, all on libzip. create checks each source with lstat and builds one FileSource per entry.
 * It then opens a fresh archive inside a StagedFile and registers the sources as libzip callbacks;
 * zip_close does all the reading, then verify reads the staged archive back before commit renames
 * it into place. Private is shared by the ZipArchive methods and the FileSource callbacks: it
 * holds progress counters, the cancel flag and the handlers. A Busy guard marks each running
 * operation. extractFlat writes each entry to a temporary file and renames it over its flat name.
 */
#include "platform/archive/ZipArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include "platform/archive/PrivateFiles.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::archive {

namespace {

// report(false) fires only once totalDone has moved at least this far since the last report; with
// 256 KiB chunks that is every fourth chunk.
constexpr qint64 kProgressStep = 1 << 20; // report progress about once per MiB
// Size of the stdio buffer installed with setvbuf on each opened source; the vector lives in
// FileSource so it outlives the FILE.
constexpr size_t kReadBuffer = 1 << 20;

// Used where no archive handle carries the error: failed opens and per-entry file errors.
QString libzipText(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

QString archiveText(zip_t *za)
{
    return QString::fromLocal8Bit(zip_error_strerror(zip_get_error(za)));
}

// Never returns null: a failed open throws Error prefixed with the path, after turning libzip's
// integer code into a zip_error_t to get its text.
zip_t *openArchive(const QString &path, int flags)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (!za) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = libzipText(&error);
        zip_error_fini(&error);
        throw Error(path + QStringLiteral(": ") + text);
    }
    return za;
}

// zip_discard writes nothing, so an archive dropped by an exception leaves no output; after a
// successful zip_close the pointer must be released instead.
struct ArchiveCloser {
    void operator()(zip_t *za) const
    {
        if (za)
            zip_discard(za);
    }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
    void operator()(std::FILE *f) const
    {
        if (f)
            std::fclose(f);
    }
};

} // namespace

// Zero or unknown size counts as complete; for example 512 of 2048 bytes gives 25.
int Progress::itemPercent() const
{
    return itemSize > 0 ? int(itemDone * 100 / itemSize) : 100;
}

int Progress::totalPercent() const
{
    return totalSize > 0 ? int(totalDone * 100 / totalSize) : 100;
}

// State shared between the ZipArchive methods and the FileSource callbacks that run inside
// zip_close.
struct ZipArchive::Private {
    int level = 6;
    QSet<QString> storedExtensions;
    std::function<void(const Event &)> onEvent;
    std::function<void(const Progress &)> onProgress;
    bool cancelled = false;
    bool busy = false;
    Progress progress;
    qint64 lastReported = 0;

    void event(EventKind kind, const QString &name)
    {
        if (onEvent)
            onEvent(Event{kind, name});
    }

    void report(bool force)
    {
        if (!onProgress)
            return;
        // A forced report always goes out and resets the baseline for the next 1 MiB step.
        if (force || progress.totalDone - lastReported >= kProgressStep) {
            lastReported = progress.totalDone;
            onProgress(progress);
        }
    }

    // Clearing cancelled on entry means a cancel() made while idle has no effect on the next
    // operation.
    struct Busy {
        Private *p;
        explicit Busy(Private *p) : p(p)
        {
            p->busy = true;
            p->cancelled = false;
        }
        ~Busy() { p->busy = false; }
    };
};

// A source reading one file for libzip, counting the bytes really read so that progress is
// true for compressible data too (libzip's own progress counts compressed output).
namespace {

// One per entry; create fills the fields before zip_close, and libzip calls handle through
// callback.
struct FileSource {
    ZipArchive::Private *owner = nullptr;
    QString path;
    QString storedName;
    // -1 disables the owner check on open.
    qint64 requiredOwner = -1;
    qint64 size = 0;
    time_t mtime = 0;
    std::unique_ptr<std::FILE, FileCloser> file;
    std::vector<char> buffer;
    zip_error_t error;
    // Bytes read in the current pass, kept so that a reopen can take them back out of totalDone.
    qint64 done = 0;

    FileSource() { zip_error_init(&error); }
    ~FileSource() { zip_error_fini(&error); }

    static zip_int64_t callback(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        return static_cast<FileSource *>(userdata)->handle(data, len, cmd);
    }

    zip_int64_t handle(void *data, zip_uint64_t len, zip_source_cmd_t cmd);
};

} // namespace

zip_int64_t FileSource::handle(void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    ZipArchive::Private *p = owner;
    switch (cmd) {
    // O_NOFOLLOW makes a link at the last component fail the open; O_NONBLOCK keeps a FIFO swapped
    // in from hanging it; the flag is cleared once fstat shows a regular file.
    case ZIP_SOURCE_OPEN: {
        // Checked again on the open file: what was listed may have been swapped since.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            zip_error_set(&error, ZIP_ER_OPEN, errno);
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        // A file that is not regular, or that belongs to the wrong user, fails with EPERM even
        // though lstat in create accepted the path.
        if (!S_ISREG(st.st_mode) || (requiredOwner >= 0 && qint64(st.st_uid) != requiredOwner)) {
            ::close(fd);
            zip_error_set(&error, ZIP_ER_OPEN, EPERM);
            return -1;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // On success the FILE owns fd; on failure fd is still open and is closed here.
        file.reset(::fdopen(fd, "rb"));
        if (!file) {
            zip_error_set(&error, ZIP_ER_OPEN, errno);
            ::close(fd);
            return -1;
        }
        buffer.resize(kReadBuffer);
        std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size());
        // A source may be read again (libzip restarts when it changes its mind): count afresh.
        p->progress.totalDone -= done;
        done = 0;
        p->progress.itemName = storedName;
        p->progress.itemSize = size;
        p->progress.itemDone = 0;
        p->event(EventKind::Adding, storedName);
        p->report(true);
        return 0;
    }
    case ZIP_SOURCE_READ: {
        // Cancellation is seen here, once per read; the error makes zip_close fail, and create
        // then reports "Operation cancelled".
        if (p->cancelled) {
            zip_error_set(&error, ZIP_ER_CANCELLED, 0);
            return -1;
        }
        // A short count without ferror means end of file; returning 0 ends the source, and
        // report(n == 0) forces a final report for it.
        const size_t n = std::fread(data, 1, len, file.get());
        if (n < len && std::ferror(file.get())) {
            zip_error_set(&error, ZIP_ER_READ, errno);
            return -1;
        }
        done += qint64(n);
        p->progress.itemDone = done;
        p->progress.totalDone += qint64(n);
        p->report(n == 0);
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
        file.reset();
        return 0;
    // Size and mtime come from create's lstat, not from the file that was opened.
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(size);
        st->mtime = mtime;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        // Hands the stored error to libzip after a callback returned -1.
        return zip_error_to_data(&error, data, len);
    case ZIP_SOURCE_FREE:
        return 0; // owned by the operation, freed after the archive is closed
    // Only these commands are declared; anything else falls to default and fails.
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        zip_error_set(&error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

ZipArchive::ZipArchive() : d(std::make_unique<Private>()) {}
ZipArchive::~ZipArchive() = default;

void ZipArchive::setDeflateLevel(int level)
{
    // Out-of-range levels are clamped: 0 becomes 1, 12 becomes 9.
    d->level = qBound(1, level, 9);
}

void ZipArchive::setStoredExtensions(const QStringList &extensions)
{
    // Stored in lower case so the lookup in create ignores case.
    d->storedExtensions.clear();
    for (const QString &e : extensions)
        d->storedExtensions.insert(e.toLower());
}

void ZipArchive::setEventHandler(std::function<void(const Event &)> handler)
{
    d->onEvent = std::move(handler);
}

void ZipArchive::setProgressHandler(std::function<void(const Progress &)> handler)
{
    d->onProgress = std::move(handler);
}

void ZipArchive::cancel()
{
    // Only sets the flag; the read callbacks (create) or the write sink (extractFlat) notice it
    // and throw.
    d->cancelled = true;
}

bool ZipArchive::isBusy() const
{
    return d->busy;
}

int ZipArchive::create(const QString &archivePath, const QList<Entry> &entries)
{
    Private::Busy busy(d.get());
    d->progress = Progress{};
    d->lastReported = 0;
    // Returns before the target check, so an unsafe target is not reported for an empty list.
    if (entries.isEmpty()) {
        d->event(EventKind::NothingFound, QString());
        return 0;
    }
    // Checked before any source is read or any staging folder is made.
    const TargetState state = inspectTarget(archivePath);
    if (state != TargetState::Missing && state != TargetState::OwnFile)
        throw UnsafeTarget(archivePath, state);

    // Sources must outlive zip_close, which does all the reading.
    std::vector<std::unique_ptr<FileSource>> sources;
    QStringList names;
    // Every source is checked before staging starts, so a missing, non-regular or foreign file
    // fails early; the size recorded here feeds both totalSize and the STAT reply.
    for (const Entry &e : entries) {
        struct stat st;
        if (::lstat(QFile::encodeName(e.sourcePath).constData(), &st) != 0)
            throw Error(QStringLiteral("%1: %2").arg(e.sourcePath, QString::fromLocal8Bit(std::strerror(errno))));
        if (!S_ISREG(st.st_mode))
            throw Error(QStringLiteral("%1: not a regular file").arg(e.sourcePath));
        if (e.owner >= 0 && qint64(st.st_uid) != e.owner)
            throw Error(QStringLiteral("%1: belongs to another user").arg(e.sourcePath));
        auto src = std::make_unique<FileSource>();
        src->owner = d.get();
        src->path = e.sourcePath;
        src->storedName = e.storedName;
        src->requiredOwner = e.owner;
        src->size = qint64(st.st_size);
        src->mtime = st.st_mtime;
        d->progress.totalSize += src->size;
        sources.push_back(std::move(src));
        names << e.storedName;
    }

    const QString folder = QFileInfo(archivePath).absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot create folder %1").arg(folder));
    // From here on, any throw unwinds into StagedFile's destructor, which removes the staging
    // folder.
    StagedFile staged(archivePath);

    ArchivePtr za(openArchive(staged.path(), ZIP_CREATE | ZIP_EXCL));
    for (auto &src : sources) {
        // Nothing is read yet; src must stay valid until zip_close, which is why sources outlives
        // za.
        zip_source_t *zs = zip_source_function(za.get(), &FileSource::callback, src.get());
        if (!zs)
            throw Error(archiveText(za.get()));
        const QByteArray name = src->storedName.toUtf8();
        const zip_int64_t index = zip_file_add(za.get(), name.constData(), zs, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // libzip did not take the source when zip_file_add failed, so it is freed here.
            zip_source_free(zs);
            throw Error(archiveText(za.get()));
        }
        // Example: "photo.JPG" with "jpg" in the set is stored with level 0; anything else is
        // deflated at the configured level.
        const bool store = d->storedExtensions.contains(QFileInfo(src->storedName).suffix().toLower());
        if (zip_set_file_compression(za.get(), zip_uint64_t(index),
                                     store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     store ? 0 : zip_uint32_t(d->level)) != 0)
            throw Error(archiveText(za.get()));
    }

    // zip_close does all the reading and writing; when it fails the handle is still open and
    // ArchivePtr discards it.
    if (zip_close(za.get()) != 0) {
        const QString text = d->cancelled ? QStringLiteral("Operation cancelled")
                                          : archiveText(za.get());
        throw Error(text); // za is discarded with the staging folder; archivePath is untouched
    }
    // zip_close freed the handle on success, so the smart pointer must not discard it again.
    za.release();
    d->report(true);

    // The staged copy is checked before commit; a failure throws, and only the staging folder is
    // removed.
    const VerifyResult test = verify(staged.path(), names);
    if (!test.ok)
        throw TestFailed(test.problem);
    staged.commit();
    return int(sources.size());
}

// A null name becomes an empty string, so list positions keep matching entry indexes.
QStringList ZipArchive::entryNames(const QString &archivePath)
{
    ArchivePtr za(openArchive(archivePath, ZIP_RDONLY));
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *n = zip_get_name(za.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        names << (n ? QString::fromUtf8(n) : QString());
    }
    return names;
}

namespace {

// Closes the entry on every exit from readEntry, including throws.
struct EntryFile {
    zip_file_t *f = nullptr;
    ~EntryFile()
    {
        if (f)
            zip_fclose(f);
    }
};

// Reads one entry to its end, handing the data to sink; libzip checks the CRC at the end.
template <typename Sink>
void readEntry(zip_t *za, zip_uint64_t index, const QString &name, Sink &&sink)
{
    EntryFile ef;
    ef.f = zip_fopen_index(za, index, 0);
    if (!ef.f)
        throw Error(name + QStringLiteral(": ") + archiveText(za));
    std::vector<char> buf(256 * 1024);
    for (;;) {
        // 0 means end of data; a CRC mismatch shows up as a negative count.
        const zip_int64_t n = zip_fread(ef.f, buf.data(), buf.size());
        if (n < 0)
            throw Error(name + QStringLiteral(": ") + libzipText(zip_file_get_error(ef.f)));
        if (n == 0)
            break;
        sink(buf.data(), n);
    }
}

} // namespace

// Errors are caught and turned into a result; missing names are checked first and reported before
// any read error.
VerifyResult ZipArchive::verify(const QString &archivePath, const QStringList &expectedNames)
{
    try {
        // ZIP_CHECKCONS asks libzip to check the archive's structure as it opens.
        ArchivePtr za(openArchive(archivePath, ZIP_RDONLY | ZIP_CHECKCONS));
        for (const QString &name : expectedNames) {
            if (zip_name_locate(za.get(), name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
                return {false, QStringLiteral("%1: missing from the archive").arg(name)};
        }
        const zip_int64_t count = zip_get_num_entries(za.get(), 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char *n = zip_get_name(za.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            // The sink discards the data: only the read and its CRC check matter.
            readEntry(za.get(), zip_uint64_t(i), QString::fromUtf8(n ? n : ""),
                      [](const char *, zip_int64_t) {});
        }
        return {true, QString()};
    } catch (const Error &e) {
        return {false, e.message()};
    }
}

// Examples: "dir\\C:file.txt" gives "file.txt"; "x/.." and "folder/" give empty; "C:" gives empty
// after the drive is stripped.
QString ZipArchive::flatName(const QString &storedName)
{
    QString name = storedName;
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    if (name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter())
        name = name.mid(2);
    if (name == u"." || name == u"..")
        return QString();
    return name;
}

int ZipArchive::extractFlat(const QString &archivePath, const QString &folder)
{
    Private::Busy busy(d.get());
    d->progress = Progress{};
    d->lastReported = 0;
    // First pass only sums sizes for totalSize; entries without a valid size add nothing.
    ArchivePtr za(openArchive(archivePath, ZIP_RDONLY));
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            d->progress.totalSize += qint64(st.size);
    }

    int written = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0)
            throw Error(archiveText(za.get()));
        const QString stored = QString::fromUtf8(st.name ? st.name : "");
        const QString name = flatName(stored);
        if (name.isEmpty())
            continue; // a folder entry, or a name that has no file part

        const QString target = QDir(folder).filePath(name);
        // Written beside the target and renamed over it: a failed entry never leaves half a
        // file, and an existing link at the target is replaced, never followed.
        QTemporaryFile tmp(QDir(folder).filePath(QStringLiteral(".extract-XXXXXX")));
        if (!tmp.open())
            throw Error(QStringLiteral("%1: %2").arg(target, tmp.errorString()));
        d->progress.itemName = name;
        d->progress.itemSize = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        d->progress.itemDone = 0;
        d->report(true);
        // Cancellation is checked once per chunk; a throw leaves tmp to be removed by its
        // destructor.
        readEntry(za.get(), zip_uint64_t(i), stored, [&](const char *data, zip_int64_t n) {
            if (d->cancelled)
                throw Error(QStringLiteral("Operation cancelled"));
            if (tmp.write(data, n) != n)
                throw Error(QStringLiteral("%1: %2").arg(target, tmp.errorString()));
            d->progress.itemDone += n;
            d->progress.totalDone += n;
            d->report(false);
        });
        // Buffered data must reach the file before its time is set and it is renamed.
        if (!tmp.flush())
            throw Error(QStringLiteral("%1: %2").arg(target, tmp.errorString()));
        if (st.valid & ZIP_STAT_MTIME)
            tmp.setFileTime(QDateTime::fromSecsSinceEpoch(st.mtime), QFileDevice::FileModificationTime);
        // rename replaces whatever stands at target, a link included, without following it.
        if (std::rename(QFile::encodeName(tmp.fileName()).constData(),
                        QFile::encodeName(target).constData()) != 0)
            throw Error(QStringLiteral("%1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
        // The file now lives under target, so the destructor must not act on the old temporary
        // name.
        tmp.setAutoRemove(false);
        ++written;
        d->event(EventKind::Extracting, name);
    }
    // Final forced report even when no entry was written.
    d->report(true);
    return written;
}

} // namespace zv::archive
