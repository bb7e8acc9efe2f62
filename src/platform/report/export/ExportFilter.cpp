#include "platform/report/export/ExportFilter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace zv::report {

ExportCancelled::ExportCancelled() : Error(QStringLiteral("Exportação cancelada.")) {}

void ExportFilter::exportToFile(const PreparedReport &report, const QString &path, const Progress &progress) const
{
    const QFileInfo target(path);
    // Beside the target, so the rename stays on one file system; readable as well, so that a
    // filter may read back what it wrote (the PDF filter finishes its trailer that way).
    QTemporaryFile file(target.absoluteDir().filePath(QStringLiteral(".%1-XXXXXX").arg(target.fileName())));
    if (!file.open())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, file.errorString()));
    exportTo(report, file, progress);
    if (!file.flush())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, file.errorString()));
    file.setPermissions(target.exists() ? target.permissions()
                                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    file.close();
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path));
    file.setAutoRemove(false);
}

} // namespace zv::report
