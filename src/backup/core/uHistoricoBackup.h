#pragma once

#include "platform/dataset/GridColumn.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

namespace zv::data {
class DataSet;
struct FieldDef;
} // namespace zv::data

// The history of automatic backups, "LOGBKP.XML" in the program folder.
class THistoricoBackup : public QObject {
    Q_OBJECT
public:
    explicit THistoricoBackup(const QString &pastaPrograma, QObject *parent = nullptr);
    ~THistoricoBackup() override;

    static QList<zv::data::FieldDef> Campos();
    static QList<zv::data::GridColumn> ColunasGrade();

    zv::data::DataSet *cdsYuxLogBkp() const { return m_cds; }
    QString ArqLog() const { return m_arqLog; }

    // Opens the history from its file; an unreadable file is set aside and replaced by an
    // empty table. While a record is being written the open history is left as it is.
    void AbreLogBkp();
    // Closes the history, writing it to its file when it changed; a record being written keeps it
    // open. Throws zv::Error when the changes cannot be written.
    void Fechar();
    // The scheduler's record is being written (appended, not yet posted).
    bool RegistroEmAndamento() const;

    // The scheduler's record: append with its start, name its file, close it with its end.
    void IniciarRegistro(const QDateTime &inicio);
    void DefinirArquivo(const QString &arquivo);
    void ConcluirRegistro(const QDateTime &fim);
    // Puts a failure message into the record being inserted; the first message wins.
    void RegistraMensagemLog(const QString &mensagem);

    void ExcluirItem();
    void LimparLog();
    void Salvar();

    // Where the last unreadable file was put aside (empty when none).
    QString ArquivoIlegivel() const { return m_ilegivel; }

private:
    zv::data::DataSet *m_cds;
    QString m_pasta;
    QString m_arqLog;
    QString m_ilegivel;
    bool m_salvarAposAlteracao = true;
};

// Opens `cds` from `arquivo` (already its file name), or, when the file cannot be read, puts the
// file aside under a free name beside it, starts an empty table and writes it. Returns the name
// the unreadable file was given, or an empty text.
QString AbrirOuRecriar(zv::data::DataSet &cds, const QString &arquivo);
// Writes a list to its file; throws zv::Error with the reason when it cannot (the old file stays).
void GravarLista(const zv::data::DataSet &cds, const QString &arquivo);
// Closes a list: a changed list is written first (throwing as above, the list stays open); an
// unchanged one writes nothing, except that a file not yet there is made where the folder allows.
void FecharLista(zv::data::DataSet &cds, const QString &arquivo);
