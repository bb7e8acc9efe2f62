#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace zvtest {

// A small tmpfs the test mounts for itself (the suite runs as root), to show what happens on a
// full or read-only file system. Unmounted when it goes.
class TmpfsMount {
public:
    explicit TmpfsMount(int kib = 512)
    {
        const QByteArray opcoes = "size=" + QByteArray::number(kib) + "k,mode=0755";
        m_montado = m_dir.isValid()
                    && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                               opcoes.constData())
                           == 0;
        if (!m_montado)
            qWarning("tmpfs mount at %s failed: %s", qPrintable(m_dir.path()), strerror(errno));
    }
    ~TmpfsMount()
    {
        if (m_montado)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool ok() const { return m_montado; }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.path() + u'/' + name; }

    // Takes every free byte with a filler file; true when the file system is full afterwards.
    bool fill()
    {
        const QByteArray nome = QFile::encodeName(file(QStringLiteral(".enchimento")));
        const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        const QByteArray bloco(4096, 'x');
        while (::write(fd, bloco.constData(), bloco.size()) > 0) {
        }
        while (::write(fd, "x", 1) > 0) {
        }
        const bool cheio = errno == ENOSPC;
        ::close(fd);
        return cheio;
    }
    // Frees the filler's space again.
    void drain() { QFile::remove(file(QStringLiteral(".enchimento"))); }

    bool setReadOnly(bool readOnly)
    {
        return ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr,
                       MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0), nullptr)
               == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_montado = false;
};

} // namespace zvtest
