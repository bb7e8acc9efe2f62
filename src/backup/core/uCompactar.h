#pragma once

#include "platform/archive/PrivateFiles.h"
#include "platform/archive/ZipArchive.h"

#include <QList>
#include <QString>
#include <QStringList>

class TAvisoExecucao;
class TCancelamentoExecucao;
class TRegistroExecucao;
struct TOpcoesExecucao;

// Packing of a backup run's files into a ZIP archive beside the backup file, and extraction of
// an archive for a restore. Runs on the caller's thread; the window stays alive through the
// cancel role's ProcessarMensagens. It reads the run's options (the file, the other files, the
// log database's backup) and never asks a question.
class TCompactar {
public:
    TCompactar(TRegistroExecucao &registro, TAvisoExecucao &aviso, TCancelamentoExecucao &cancelamento,
               const TOpcoesExecucao &opcoes);

    // Packs the run's files into a fresh archive that takes the archive's name only once it
    // read back complete; deletes the plain backup files only then. Raises when packing or the
    // archive test fails, or when a link or another user's file holds the archive's name.
    void CompactarBackup();
    // Extracts the run's archive (its options' file) into BKPDIR, a private folder made by this call;
    // fills the paths of the main and the log backup found in it (empty when none). True when
    // the extraction succeeded.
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
    // Files of an archive in order: backup file, log backup, other files (patterns expanded;
    // what may not be packed is left out with a log line).
    QList<zv::archive::Entry> ListaArquivos() const;
    // Copies a file to destino, owner-only, complete or not at all, never through a link or over
    // another user's file at destino; raises with a Portuguese message.
    static void CopiarArquivo(const QString &arquivo, const QString &destino);
    // The Portuguese words for a refused destination.
    static QString MotivoRecusa(const zv::archive::UnsafeTarget &recusa);
    // Extensions stored without compression.
    static const QStringList ExtensoesSemCompressao;

private:
    void IncluirOutro(QList<zv::archive::Entry> &lista, const QString &caminho, const QString &pastaListada) const;
    // A private extraction folder made now beside the archive; empty when none could be made.
    QString PastaExtracao(const QString &pastaZip);

    TRegistroExecucao &m_registro;
    TAvisoExecucao &m_aviso;
    TCancelamentoExecucao &m_cancelamento;
    const TOpcoesExecucao &m_opcoes;
    zv::archive::ZipArchive m_zip;
};
