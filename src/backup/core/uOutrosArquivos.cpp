/*
 * Keeps the list of extra files to pack with the backup in a DataSet stored as XML in the program
 * folder. The constructor sets post and delete hooks, so each change is written to the file at
 * once and the count text is emitted again. AbreOutrosArquivos reads or recreates the table the
 * first time it is needed; AdicionarArquivos calls it itself when the list is closed. Fechar and
 * the destructor write any pending change through FecharLista, and Arquivos hands the stored paths
 * to whoever packs them.
 */
#include "backup/core/uOutrosArquivos.h"

#include "platform/core/Error.h"
#include "platform/core/SaveFile.h"
#include "platform/dataset/DataSet.h"

#include <QDir>
#include <QFileInfo>

using zv::data::DataSet;
using zv::data::FieldDef;

TOutrosArquivos::TOutrosArquivos(const QString &pastaPrograma, QObject *parent)
    : QObject(parent), m_cds(new DataSet(this)), m_pasta(pastaPrograma),
      m_arqOutros(QDir(pastaPrograma).filePath(QStringLiteral("BKPARQ.XML")))
{
    m_cds->setObjectName(QStringLiteral("cdsArquivos"));
    m_cds->setFields(Campos());
    // Every post and delete is written at once and shown in the count.
    m_cds->afterPost = [this](DataSet &ds) {
        emit TotalAlterado(TextoTotal());
        GravarLista(ds, m_arqOutros);
    };
    // Deletes share the post hook, so a removal is also written at once.
    m_cds->afterDelete = m_cds->afterPost;
}

TOutrosArquivos::~TOutrosArquivos()
{
    // A destructor must not throw, so a failed write is dropped here; call Fechar first to learn
    // of it.
    try {
        Fechar();
    } catch (const zv::Error &) {
    }
}

QList<FieldDef> TOutrosArquivos::Campos()
{
    // AdicionarArquivos cuts each path to this field's 600 characters.
    FieldDef arquivo = FieldDef::text(QStringLiteral("ARQUIVO"), 600, QStringLiteral("Arquivo"));
    arquivo.displayWidth = 426;
    FieldDef nome = FieldDef::text(QStringLiteral("NOME"), 100, QStringLiteral("Nome"));
    nome.displayWidth = 160;
    return {arquivo, nome};
}

QList<zv::data::GridColumn> TOutrosArquivos::ColunasGrade()
{
    // The grid widths match the display widths set in Campos.
    return {{QStringLiteral("NOME"), QStringLiteral("Nome"), 160}, {QStringLiteral("ARQUIVO"), QStringLiteral("Arquivo"), 426}};
}

void TOutrosArquivos::AbreOutrosArquivos()
{
    // The file name is set once. Leftover save files of that name are cleared before the first
    // read only.
    if (m_cds->fileName().isEmpty()) {
        m_cds->setFileName(m_arqOutros);
        zv::removeStaleSaveFiles(m_arqOutros);
    }
    // An open list is never read again. A missing file gives an empty table that is not written
    // now; FecharLista makes the file later.
    if (!m_cds->isActive()) {
        if (QFileInfo::exists(m_arqOutros)) {
            // m_ilegivel is replaced only by a non-empty name, so it keeps the last file set
            // aside.
            const QString ilegivel = AbrirOuRecriar(*m_cds, m_arqOutros);
            if (!ilegivel.isEmpty())
                m_ilegivel = ilegivel;
        } else {
            m_cds->createDataSet();
        }
    }
    emit TotalAlterado(TextoTotal());
}

void TOutrosArquivos::Fechar()
{
    FecharLista(*m_cds, m_arqOutros);
}

int TOutrosArquivos::AdicionarArquivos(const QStringList &caminhos)
{
    if (!m_cds->isActive())
        AbreOutrosArquivos();
    // The duplicate test runs on the cut text, so two paths that differ only after character 600
    // count as one.
    const int tamanho = m_cds->field(QStringLiteral("ARQUIVO")).size;
    int adicionados = 0;
    for (const QString &caminho : caminhos) {
        const QString gravado = caminho.left(tamanho);
        if (m_cds->locate(QStringLiteral("ARQUIVO"), gravado))
            continue;
        // The name part of the stored path; paths of earlier installations use backslashes.
        const qsizetype barra = std::max(gravado.lastIndexOf(u'/'), gravado.lastIndexOf(u'\\'));
        m_cds->append();
        m_cds->setValue(QStringLiteral("ARQUIVO"), gravado);
        // With no separator, barra is -1 and mid(0) keeps the whole text: "C:\dados\a.txt" gives
        // "a.txt", while "a.txt" stays "a.txt".
        m_cds->setValue(QStringLiteral("NOME"), gravado.mid(barra + 1));
        // Each post runs the hook, so adding three paths writes the file three times.
        m_cds->post();
        ++adicionados;
    }
    // Emitted even when nothing was added.
    emit TotalAlterado(TextoTotal());
    return adicionados;
}

void TOutrosArquivos::ExcluirItem()
{
    m_cds->deleteRecord();
}

int TOutrosArquivos::Total() const
{
    return m_cds->isActive() ? m_cds->recordCount() : 0;
}

QString TOutrosArquivos::TextoTotal() const
{
    return QStringLiteral("Total de Arquivos: ") + QString::number(Total());
}

QStringList TOutrosArquivos::Arquivos() const
{
    QStringList out;
    // A closed list gives an empty result. Otherwise the paths come back in record order.
    if (!m_cds->isActive())
        return out;
    for (int r = 0; r < m_cds->recordCount(); ++r)
        out << m_cds->valueAt(r, m_cds->fieldIndex(QStringLiteral("ARQUIVO"))).toString();
    return out;
}
