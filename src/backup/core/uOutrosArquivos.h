#pragma once

#include "backup/core/uHistoricoBackup.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace zv::data {
class DataSet;
}

// The other files packed with the backup, "BKPARQ.XML" in the program folder.
class TOutrosArquivos : public QObject {
    Q_OBJECT
public:
    explicit TOutrosArquivos(const QString &pastaPrograma, QObject *parent = nullptr);
    ~TOutrosArquivos() override;

    static QList<zv::data::FieldDef> Campos();
    // NOME first, then ARQUIVO.
    static QList<zv::data::GridColumn> ColunasGrade();

    zv::data::DataSet *cdsArquivos() const { return m_cds; }
    QString ArqOutros() const { return m_arqOutros; }

    // Opens the list from its file (an open list is left as it is); an unreadable file is set
    // aside and replaced by an empty table.
    void AbreOutrosArquivos();
    // Writes a changed list (throws zv::Error when it cannot) and closes it; an unchanged list
    // writes nothing.
    void Fechar();

    // Appends each path not yet listed (compared exactly), in the given order; returns how many.
    int AdicionarArquivos(const QStringList &caminhos);
    void ExcluirItem();

    int Total() const;
    // "Total de Arquivos: " followed by the number of records.
    QString TextoTotal() const;
    // ARQUIVO of every record.
    QStringList Arquivos() const;

    QString ArquivoIlegivel() const { return m_ilegivel; }

signals:
    // The count text changed (after opening, posting or deleting).
    void TotalAlterado(const QString &texto);

private:
    zv::data::DataSet *m_cds;
    QString m_pasta;
    QString m_arqOutros;
    QString m_ilegivel;
};
