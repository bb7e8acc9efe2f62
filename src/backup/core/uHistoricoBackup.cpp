#include "backup/core/uHistoricoBackup.h"

#include "platform/core/Error.h"
#include "platform/core/SaveFile.h"
#include "platform/dataset/DataSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using zv::data::DataSet;
using zv::data::FieldDef;
using zv::data::FieldType;

namespace {

QString nomeLivre(const QString &arquivo)
{
    const QString base = arquivo + QStringLiteral(".ilegivel-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString nome = base;
    for (int n = 2; QFileInfo::exists(nome); ++n)
        nome = base + u'-' + QString::number(n);
    return nome;
}

} // namespace

QString AbrirOuRecriar(DataSet &cds, const QString &arquivo)
{
    try {
        cds.loadFromFile(arquivo);
        return QString();
    } catch (const zv::Error &) {
    }
    // The unreadable file is kept beside the new one, so that nothing is lost; where it cannot be
    // moved or copied it stays in place and the empty table is not written over it.
    QString ilegivel = nomeLivre(arquivo);
    if (!QFile::rename(arquivo, ilegivel) && !QFile::copy(arquivo, ilegivel))
        ilegivel.clear();
    cds.createDataSet();
    if (!ilegivel.isEmpty()) {
        QString ignorado;
        cds.trySaveToFile(arquivo, &ignorado); // a folder that takes no file still gets the table
    }
    return ilegivel;
}

void GravarLista(const DataSet &cds, const QString &arquivo)
{
    QString motivo;
    if (!cds.trySaveToFile(arquivo, &motivo))
        throw zv::Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, motivo));
}

void FecharLista(DataSet &cds, const QString &arquivo)
{
    if (!cds.isActive())
        return;
    cds.checkBrowseMode();
    if (cds.isModified()) {
        GravarLista(cds, arquivo);
    } else if (!arquivo.isEmpty() && !QFileInfo::exists(arquivo)) {
        // After its first use the file exists where the folder lets it be written; an unchanged
        // empty list is no reason to stop anything when it does not.
        QString ignorado;
        cds.trySaveToFile(arquivo, &ignorado);
    }
    cds.close();
}

THistoricoBackup::THistoricoBackup(const QString &pastaPrograma, QObject *parent)
    : QObject(parent), m_cds(new DataSet(this)), m_pasta(pastaPrograma),
      m_arqLog(QDir(pastaPrograma).filePath(QStringLiteral("LOGBKP.XML")))
{
    m_cds->setObjectName(QStringLiteral("cdsYuxLogBkp"));
    m_cds->setFields(Campos());
    m_cds->afterPost = [this](DataSet &) {
        if (m_salvarAposAlteracao)
            Salvar();
    };
    m_cds->afterDelete = m_cds->afterPost;
}

THistoricoBackup::~THistoricoBackup()
{
    // Closing writes pending changes; a failure here has no one left to tell.
    try {
        FecharLista(*m_cds, m_arqLog);
    } catch (const zv::Error &) {
    }
}

QList<FieldDef> THistoricoBackup::Campos()
{
    return {FieldDef::of(QStringLiteral("DTINI"), FieldType::DateTime, QStringLiteral("Dt.Inicio")),
            FieldDef::of(QStringLiteral("DTFIM"), FieldType::DateTime, QStringLiteral("Dt. Fim")),
            FieldDef::text(QStringLiteral("ARQUIVO"), 100, QStringLiteral("Arquivo")),
            FieldDef::text(QStringLiteral("MENSAGEM"), 100, QStringLiteral("Mensagem"))};
}

QList<zv::data::GridColumn> THistoricoBackup::ColunasGrade()
{
    return {{QStringLiteral("DTINI"), QStringLiteral("Data/Hora Inicio"), 0},
            {QStringLiteral("DTFIM"), QStringLiteral("Data/Hora Término"), 0},
            {QStringLiteral("ARQUIVO"), QStringLiteral("Arquivo"), 0},
            {QStringLiteral("MENSAGEM"), QStringLiteral("Mensagem"), 0}};
}

void THistoricoBackup::AbreLogBkp()
{
    if (m_cds->fileName().isEmpty()) {
        m_cds->setFileName(m_arqLog);
        zv::removeStaleSaveFiles(m_arqLog);
    }
    // A record the scheduler is writing stays as it is until the scheduler closes it; reopening
    // would post it half done and lose the scheduler's place.
    if (RegistroEmAndamento())
        return;
    // Closing writes what is pending, so that reopening reads it back.
    FecharLista(*m_cds, m_arqLog);
    if (QFileInfo::exists(m_arqLog)) {
        const QString ilegivel = AbrirOuRecriar(*m_cds, m_arqLog);
        if (!ilegivel.isEmpty())
            m_ilegivel = ilegivel;
    } else {
        m_cds->createDataSet();
    }
}

void THistoricoBackup::Fechar()
{
    if (RegistroEmAndamento())
        return; // closed after the scheduler's record is done
    FecharLista(*m_cds, m_arqLog);
}

bool THistoricoBackup::RegistroEmAndamento() const
{
    return m_cds->isActive() && m_cds->state() == zv::data::State::Insert;
}

void THistoricoBackup::IniciarRegistro(const QDateTime &inicio)
{
    if (!m_cds->isActive())
        AbreLogBkp();
    m_cds->append();
    m_cds->setValue(QStringLiteral("DTINI"), inicio);
}

void THistoricoBackup::DefinirArquivo(const QString &arquivo)
{
    m_cds->edit();
    m_cds->setValue(QStringLiteral("ARQUIVO"), arquivo);
}

void THistoricoBackup::ConcluirRegistro(const QDateTime &fim)
{
    m_cds->edit();
    m_cds->setValue(QStringLiteral("DTFIM"), fim);
    m_cds->post(); // saves
}

void THistoricoBackup::RegistraMensagemLog(const QString &mensagem)
{
    if (!m_cds->isActive() || m_cds->state() != zv::data::State::Insert)
        return;
    if (!m_cds->value(QStringLiteral("MENSAGEM")).toString().isEmpty())
        return;
    m_cds->setValue(QStringLiteral("MENSAGEM"), mensagem);
}

void THistoricoBackup::ExcluirItem()
{
    m_cds->deleteRecord(); // saves
}

void THistoricoBackup::LimparLog()
{
    m_cds->disableControls();
    m_salvarAposAlteracao = false;
    try {
        m_cds->first();
        while (!m_cds->isEmpty())
            m_cds->deleteRecord();
    } catch (...) {
        m_salvarAposAlteracao = true;
        m_cds->enableControls();
        throw;
    }
    m_salvarAposAlteracao = true;
    m_cds->enableControls();
    Salvar();
}

void THistoricoBackup::Salvar()
{
    if (m_cds->isActive() && !m_arqLog.isEmpty())
        GravarLista(*m_cds, m_arqLog);
}
