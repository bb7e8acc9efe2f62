#pragma once

#include "platform/archive/ZipArchive.h"

#include <QList>
#include <QString>
#include <QStringList>

class TContextoZipFTP;

// Packing of a backup run's files into a ZIP archive beside the backup file, and extraction of
// an archive for a restore. Runs on the caller's thread; the window stays alive through the
// context's ProcessarMensagens.
class TCompactar {
public:
    explicit TCompactar(TContextoZipFTP &contexto);

    // Packs the run's files. Deletes the plain backup files only once the archive has been read
    // back complete. Raises when packing or the archive test fails.
    void CompactarBackup();
    // Extracts the archive named by edtArquivo into BKPDIR; fills the paths of the main and the
    // log backup found in it (empty when none). True when the extraction succeeded.
    bool ExtrairBackup(QString &principal, QString &log);

    // Handlers of the archive component's events.
    void ZipMessage(const zv::archive::Event &evento);
    void ZipItemProgress(const zv::archive::Progress &progresso);

    // True while packing or extracting (the window refuses to close).
    bool Ocupado() const;
    zv::archive::ZipArchive &Zip() { return m_zip; }

    QString BKPDIR; // extraction folder of the last ExtrairBackup

    // The archive of a backup file: its extension replaced by ".zip".
    static QString NomeArquivoZip(const QString &arquivoBackup);
    // The name a file gets inside the archive: its folder path without the drive.
    static QString NomeGuardado(const QString &caminho);
    // Files of an archive in order: backup file, log backup, other files (patterns expanded).
    QStringList ListaArquivos() const;
    // Extensions stored without compression.
    static const QStringList ExtensoesSemCompressao;

private:
    TContextoZipFTP &m_ctx;
    zv::archive::ZipArchive m_zip;
};
