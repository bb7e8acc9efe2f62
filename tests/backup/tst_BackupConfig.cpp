/*
 * Tests TBackupConfig, the schedule, FTP and disc-burning settings kept in Backup.ini, plus one
 * check on TContasInternas file permissions. init gives each slot a fresh folder. Building the
 * config there reads Backup.ini and may move a legacy [YUXBKP] section out of yuxcon.ini.
 * SalvarBackup then writes back the keys the config owns, by writing a new file and renaming it
 * over the old one. The tests pin the on-disk format other readers rely on, the reading and
 * copying aside of damaged files, and the failures (refused FTP data, full or read-only disks, a
 * killed writer) that must leave the old file whole.
 */
#include "platform/core/IniFile.h"
#include "backup/core/uContasInternas.h"
#include "backup/core/uTBackupConfig.h"

#include "platform/core/Error.h"

#include "support/OtherAccount.h"
#include "support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Writes conteudo over arquivo. QVERIFY2 in a void helper returns only from the helper, so a
// failed open marks the test failed but does not stop the caller.
void gravar(const QString &arquivo, const QByteArray &conteudo)
{
    QFile f(arquivo);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(arquivo));
    f.write(conteudo);
}

// Returns the whole file, or an empty array when it cannot be opened, so callers cannot tell a
// missing file from an empty one.
QByteArray ler(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a file from ZV_FIXTURES_DIR; an empty or missing fixture aborts the whole run with qFatal
// instead of letting a test pass on no data.
QByteArray fixture(const char *nome)
{
    const QByteArray b = ler(QStringLiteral(ZV_FIXTURES_DIR "/") + QLatin1String(nome));
    if (b.isEmpty())
        qFatal("missing fixture %s", nome);
    return b;
}

// Adds 128 to each UTF-16 code unit, the form the FTP texts are expected to take on disk: 's'
// (0x73) becomes U+00F3.
QString rot128(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        c = QChar(char16_t(c.unicode() + 128));
    return r;
}

// The exact message SalvarBackup must raise when sending by FTP is on but one of the four required
// fields is empty.
const QString kMensagemFTP = QStringLiteral(
    "Para Agendamento com Envio à FTP os Seguintes Campos são Obrigatórios: Servidor, Usuário, Senha e Pasta");

// Fills every field the FTP rule requires, so a test can clear one of them or add optional ones.
void preencherFTP(TBackupConfigFTP &ftp)
{
    ftp.SetEnviarFTP(true);
    ftp.SetServidor(QStringLiteral("ftp.exemplo.com"));
    ftp.SetUsuario(QStringLiteral("backup"));
    ftp.SetSenha(QStringLiteral("s3nh@"));
    ftp.SetPasta(QStringLiteral("/bkp"));
}

} // namespace

class tst_BackupConfig : public QObject {
    Q_OBJECT

private slots:
    void init();
    void semArquivosCarregaPadroes();
    void salvarPadraoNaoDeixaArquivo_data();
    void salvarPadraoNaoDeixaArquivo();
    void salvarPadraoGuardaOutrasSecoes();
    void idaEVoltaDeTodasAsPropriedades();
    void porta21NaoEGravada_data();
    void porta21NaoEGravada();
    void ftpSemCampoObrigatorioFalha_data();
    void ftpSemCampoObrigatorioFalha();
    void leituraDeValores_data();
    void leituraDeValores();
    void chavesSemDiferencaDeCaixa();
    void gravaChaveAChaveMantendoOutrosEscritores();
    void leBackupIniWindows1252EGravaUtf8();
    void legadoMovidoSemPerderConfiguracao_data();
    void legadoMovidoSemPerderConfiguracao();
    void legadoSemBackupIniAnterior();
    void legadoSemSecaoFicaIntocado();
    void legadoFicaQuandoBackupIniNaoPodeSerGravado();
    void escritaPorNovoArquivoERenomeacao();
    void processoMortoNaEscritaNaoCorrompe();
    void arquivoDanificadoLidoEGuardadoAoLado_data();
    void arquivoDanificadoLidoEGuardadoAoLado();
    void arquivoIntegroNaoGeraCopia();
    void arquivoSemNadaLegivelNuncaSomeSemCopia();
    void arquivoDanificadoEmPastaSomenteLeituraNaoEAlterado();
    void discoCheioMantemBackupIniEAvisa();
    void legadoComDiscoCheioMantemYuxcon();
    void sobrasDeGravacaoInterrompidaSaoRemovidas();
    void contasAbertasAOutrosGeramAviso_data();
    void contasAbertasAOutrosGeramAviso();

private:
    // Recreated in init, so each slot starts in an empty folder and the previous folder is removed
    // with its old owner.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pasta;
    QString bkp() const { return m_pasta + QStringLiteral("/Backup.ini"); }
    QString yux() const { return m_pasta + QStringLiteral("/yuxcon.ini"); }
    // Full paths of the copies that a damaged Backup.ini is saved to, matched by the
    // Backup.ini.ilegivel-* pattern.
    QStringList copiasIlegiveis(const QString &pasta) const
    {
        QStringList nomes = QDir(pasta).entryList({QStringLiteral("Backup.ini.ilegivel-*")}, QDir::Files);
        for (QString &n : nomes)
            n = pasta + u'/' + n;
        return nomes;
    }
};

void tst_BackupConfig::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_pasta = m_dir->path();
}

void tst_BackupConfig::semArquivosCarregaPadroes()
{
    // With no file, every getter returns its default and merely loading creates nothing; Arquivo
    // still names the path a save would use.
    const TBackupConfig c(m_pasta);
    QVERIFY(!c.Domingo() && !c.Segunda() && !c.Terca() && !c.Quarta() && !c.Quinta() && !c.Sexta() && !c.Sabado());
    QVERIFY(!c.TodoDia());
    QVERIFY(c.Horarios().isEmpty());
    QCOMPARE(c.Inicializacao(), bkpNenhum);
    QCOMPARE(c.Aplicacao(), bapNenhum);
    QVERIFY(c.PastaPadrao().isEmpty() && c.PastaCopia().isEmpty());
    QVERIFY(!c.FTP().EnviarFTP() && !c.FTP().LogDetalhado());
    QVERIFY(c.FTP().Servidor().isEmpty() && c.FTP().Usuario().isEmpty() && c.FTP().Senha().isEmpty());
    QVERIFY(c.FTP().Porta().isEmpty() && c.FTP().Pasta().isEmpty());
    QVERIFY(!c.Burn().Gravar() && c.Burn().Drive().isEmpty() && !c.Burn().Ejetar());
    QCOMPARE(c.Arquivo(), bkp());
    QVERIFY(!QFile::exists(bkp()));
}

void tst_BackupConfig::salvarPadraoNaoDeixaArquivo_data()
{
    QTest::addColumn<QByteArray>("existente"); // empty: no file before saving
    QTest::newRow("sem arquivo") << QByteArray();
    QTest::newRow("arquivo com as tres secoes")
        << QByteArray("[Agenda]\nDOMINGO=1\nPASTACOPIA=/c\n[FTP]\nCampo7=1\n[BURN]\nDrive=E:\n");
}

void tst_BackupConfig::salvarPadraoNaoDeixaArquivo()
{
    QFETCH(QByteArray, existente);
    // The config is built before the file is written, so even the row with values saves an
    // all-default state.
    TBackupConfig c(m_pasta); // all defaults in memory
    if (!existente.isEmpty())
        gravar(bkp(), existente);
    c.SalvarBackup();
    QVERIFY(!QFile::exists(bkp()));
    // Saving the defaults must delete a file that holds only the owned sections, and leave no
    // temporary or hidden file behind.
    QCOMPARE(QDir(m_pasta).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Retention and alert settings share the file: an empty schedule must not take them with it.
void tst_BackupConfig::salvarPadraoGuardaOutrasSecoes()
{
    gravar(bkp(), "[Agenda]\nDOMINGO=1\n[Retencao]\nMANTER=3\n");
    TBackupConfig c(m_pasta);
    // DOMINGO was the only Agenda key, so clearing it empties Agenda; the section must go while
    // Retencao stays.
    c.SetDomingo(false);
    c.SalvarBackup();
    zv::IniFile ini(bkp());
    QVERIFY(!ini.hasSection(QStringLiteral("Agenda")));
    QCOMPARE(ini.readString(QStringLiteral("Retencao"), QStringLiteral("MANTER")), QStringLiteral("3"));
}

void tst_BackupConfig::idaEVoltaDeTodasAsPropriedades()
{
    {
        TBackupConfig c(m_pasta);
        c.SetDomingo(true);
        c.SetQuarta(true);
        c.SetSabado(true);
        c.SetHorarios(QStringLiteral("08:00 12:30 23:30"));
        c.SetInicializacao(bkpAplicacao);
        c.SetAplicacao(bapUsuario);
        c.SetPastaPadrao(QStringLiteral("C:\\Cópias\\"));
        c.SetPastaCopia(QStringLiteral("/mnt/espelho"));
        TBackupConfigFTP ftp;
        preencherFTP(ftp);
        ftp.SetPorta(QStringLiteral("2121"));
        ftp.SetLogDetalhado(true);
        c.SetFTP(ftp);
        c.Burn().SetGravar(true);
        c.Burn().SetDrive(QStringLiteral("E:"));
        c.SalvarBackup();
    }
    // A file created by the save must be readable by its owner alone.
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(bkp()).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600); // the FTP account is in it

    const TBackupConfig c(m_pasta);
    QVERIFY(c.Domingo() && c.Quarta() && c.Sabado());
    QVERIFY(!c.Segunda() && !c.Terca() && !c.Quinta() && !c.Sexta() && !c.TodoDia());
    QCOMPARE(c.Horarios(), QStringLiteral("08:00 12:30 23:30"));
    QCOMPARE(c.Inicializacao(), bkpAplicacao);
    QCOMPARE(c.Aplicacao(), bapUsuario);
    QCOMPARE(c.PastaPadrao(), QStringLiteral("C:\\Cópias\\"));
    QCOMPARE(c.PastaCopia(), QStringLiteral("/mnt/espelho"));
    QVERIFY(c.FTP().EnviarFTP() && c.FTP().LogDetalhado());
    QCOMPARE(c.FTP().Servidor(), QStringLiteral("ftp.exemplo.com"));
    QCOMPARE(c.FTP().Usuario(), QStringLiteral("backup"));
    QCOMPARE(c.FTP().Senha(), QStringLiteral("s3nh@"));
    QCOMPARE(c.FTP().Porta(), QStringLiteral("2121"));
    QCOMPARE(c.FTP().Pasta(), QStringLiteral("/bkp"));
    QVERIFY(c.Burn().Gravar() && !c.Burn().Ejetar());
    QCOMPARE(c.Burn().Drive(), QStringLiteral("E:"));

    // What other readers of the file rely on: the key names, "1" for true, absent keys for
    // false, ordinals, and FTP texts scrambled, never in clear.
    const QByteArray raw = ler(bkp());
    zv::IniFile ini(bkp());
    QCOMPARE(ini.readString(QStringLiteral("Agenda"), QStringLiteral("DOMINGO")), QStringLiteral("1"));
    QVERIFY(!ini.hasKey(QStringLiteral("Agenda"), QStringLiteral("SEGUNDA")));
    // Enums are stored as ordinals: bkpAplicacao and bapUsuario are both 2, matching the reading
    // table in leituraDeValores.
    QCOMPARE(ini.readString(QStringLiteral("Agenda"), QStringLiteral("INICIALIZACAO")), QStringLiteral("2"));
    QCOMPARE(ini.readString(QStringLiteral("Agenda"), QStringLiteral("APLICACAO")), QStringLiteral("2"));
    QCOMPARE(ini.readString(QStringLiteral("FTP"), QStringLiteral("Campo1")), QStringLiteral("1"));
    // Campo4 holds the password, so the bytes on disk must be rot128 of "s3nh@".
    QCOMPARE(ini.readString(QStringLiteral("FTP"), QStringLiteral("Campo4")), rot128(QStringLiteral("s3nh@")));
    QCOMPARE(ini.readString(QStringLiteral("BURN"), QStringLiteral("Gravar")), QStringLiteral("1"));
    QVERIFY(!ini.hasKey(QStringLiteral("BURN"), QStringLiteral("Ejetar")));
    QVERIFY(!raw.contains("s3nh@"));
    QVERIFY(!raw.contains("ftp.exemplo.com"));
}

void tst_BackupConfig::porta21NaoEGravada_data()
{
    QTest::addColumn<QString>("porta");
    QTest::addColumn<bool>("gravada");
    QTest::addColumn<QString>("relida");
    // Port 21 and an empty port are both left out of Campo5 and read back as empty; only another
    // port, such as 2121, is written.
    QTest::newRow("21") << "21" << false << "";
    QTest::newRow("vazia") << "" << false << "";
    QTest::newRow("2121") << "2121" << true << "2121";
}

void tst_BackupConfig::porta21NaoEGravada()
{
    QFETCH(QString, porta);
    QFETCH(bool, gravada);
    QFETCH(QString, relida);
    {
        TBackupConfig c(m_pasta);
        preencherFTP(c.FTP());
        c.FTP().SetPorta(porta);
        c.SalvarBackup();
    }
    QCOMPARE(zv::IniFile(bkp()).hasKey(QStringLiteral("FTP"), QStringLiteral("Campo5")), gravada);
    TBackupConfig c(m_pasta);
    QCOMPARE(c.FTP().Porta(), relida);
    QCOMPARE(c.FTP().Servidor(), QStringLiteral("ftp.exemplo.com"));

    // A port of 21 alone does not keep an otherwise empty FTP section.
    c.SetFTP(TBackupConfigFTP());
    c.FTP().SetPorta(QStringLiteral("21"));
    c.SalvarBackup();
    // SetFTP cleared every FTP field and nothing else is set, so the whole file is removed.
    QVERIFY(!QFile::exists(bkp()));
}

void tst_BackupConfig::ftpSemCampoObrigatorioFalha_data()
{
    QTest::addColumn<QString>("vazio");
    QTest::newRow("servidor") << "Servidor";
    QTest::newRow("usuario") << "Usuario";
    QTest::newRow("senha") << "Senha";
    QTest::newRow("pasta") << "Pasta";
}

void tst_BackupConfig::ftpSemCampoObrigatorioFalha()
{
    QFETCH(QString, vazio);
    // Old FTP and BURN values are on disk, so the test can show that a refused save keeps them.
    gravar(bkp(), "[FTP]\nCampo2=antigo\nCampo7=1\n[BURN]\nDrive=E:\n");
    TBackupConfig c(m_pasta);
    preencherFTP(c.FTP());
    c.SetSegunda(true);
    c.SetHorarios(QStringLiteral("07:30"));
    // Clearing Drive would erase the BURN section if the save went past the failed FTP rule.
    c.Burn().SetDrive(QString()); // would erase BURN, if the save went on
    if (vazio == QLatin1String("Servidor"))
        c.FTP().SetServidor(QString());
    else if (vazio == QLatin1String("Usuario"))
        c.FTP().SetUsuario(QString());
    else if (vazio == QLatin1String("Senha"))
        c.FTP().SetSenha(QString());
    else
        c.FTP().SetPasta(QString());

    // SalvarBackup must throw zv::Error with kMensagemFTP; returning normally fails the test.
    try {
        c.SalvarBackup();
        QFAIL("no error raised");
    } catch (const zv::Error &e) {
        QCOMPARE(e.message(), kMensagemFTP);
    }
    // The schedule is on disk; the rest of the file is as it was.
    const zv::IniFile ini(bkp());
    QCOMPARE(ini.readString(QStringLiteral("Agenda"), QStringLiteral("SEGUNDA")), QStringLiteral("1"));
    QCOMPARE(ini.readString(QStringLiteral("Agenda"), QStringLiteral("HORARIOS")), QStringLiteral("07:30"));
    QCOMPARE(ini.readString(QStringLiteral("FTP"), QStringLiteral("Campo2")), QStringLiteral("antigo"));
    // Campo1, the FTP send flag, was never written: the refused FTP data is not partly saved, and
    // Campo2 keeps its old value.
    QVERIFY(!ini.hasKey(QStringLiteral("FTP"), QStringLiteral("Campo1")));
    QCOMPARE(ini.readString(QStringLiteral("BURN"), QStringLiteral("Drive")), QStringLiteral("E:"));
}

void tst_BackupConfig::leituraDeValores_data()
{
    QTest::addColumn<QByteArray>("agenda");
    QTest::addColumn<bool>("domingo");
    QTest::addColumn<int>("inicializacao");
    QTest::addColumn<int>("aplicacao");

    // Day flags are true for any non-zero integer, including -1. INICIALIZACAO reads 1 as
    // bkpServico and 2 as bkpAplicacao. APLICACAO reads 2 as bapUsuario and 1 as bapTodos. Zero,
    // text, empty or out-of-range values give the Nenhum values, and spaces around keys and values
    // are ignored.
    QTest::newRow("1") << QByteArray("DOMINGO=1\nINICIALIZACAO=1\nAPLICACAO=2") << true << int(bkpServico)
                       << int(bapUsuario);
    QTest::newRow("qualquer nao zero") << QByteArray("DOMINGO=2\nINICIALIZACAO=2\nAPLICACAO=1") << true
                                       << int(bkpAplicacao) << int(bapTodos);
    QTest::newRow("negativo") << QByteArray("DOMINGO=-1") << true << int(bkpNenhum) << int(bapNenhum);
    QTest::newRow("zero") << QByteArray("DOMINGO=0\nINICIALIZACAO=0") << false << int(bkpNenhum) << int(bapNenhum);
    QTest::newRow("texto") << QByteArray("DOMINGO=sim\nINICIALIZACAO=x") << false << int(bkpNenhum)
                           << int(bapNenhum);
    QTest::newRow("vazio") << QByteArray("DOMINGO=\nAPLICACAO=") << false << int(bkpNenhum) << int(bapNenhum);
    QTest::newRow("fora da faixa") << QByteArray("INICIALIZACAO=7\nAPLICACAO=-3") << false << int(bkpNenhum)
                                   << int(bapNenhum);
    QTest::newRow("com espacos") << QByteArray("DOMINGO = 1 \nINICIALIZACAO = 2") << true << int(bkpAplicacao)
                                 << int(bapNenhum);
}

void tst_BackupConfig::leituraDeValores()
{
    QFETCH(QByteArray, agenda);
    QFETCH(bool, domingo);
    QFETCH(int, inicializacao);
    QFETCH(int, aplicacao);
    gravar(bkp(), "[Agenda]\n" + agenda + "\n");
    const TBackupConfig c(m_pasta);
    QCOMPARE(c.Domingo(), domingo);
    QCOMPARE(int(c.Inicializacao()), inicializacao);
    QCOMPARE(int(c.Aplicacao()), aplicacao);
}

void tst_BackupConfig::chavesSemDiferencaDeCaixa()
{
    // The file is named BACKUP.INI and uses lower-case sections and keys; it must be found and
    // read as if the names matched exactly.
    gravar(m_pasta + QStringLiteral("/BACKUP.INI"), "[agenda]\ndomingo=1\nhorarios=08:00\n[ftp]\ncampo7=1\n");
    TBackupConfig c(m_pasta);
    QCOMPARE(c.Arquivo(), m_pasta + QStringLiteral("/BACKUP.INI"));
    QVERIFY(c.Domingo());
    QCOMPARE(c.Horarios(), QStringLiteral("08:00"));
    QVERIFY(c.FTP().LogDetalhado());

    c.SetDomingo(false);
    c.SetSegunda(true);
    c.SalvarBackup();
    // The same file, the same keys: no second file, no key twice under another case.
    QCOMPARE(QDir(m_pasta).entryList(QDir::Files), QStringList{QStringLiteral("BACKUP.INI")});
    const QByteArray raw = ler(c.Arquivo());
    // Clearing Domingo removes the key whatever its case, and the existing horarios key is reused
    // rather than written again as HORARIOS.
    QVERIFY(!raw.contains("domingo") && !raw.contains("DOMINGO"));
    QCOMPARE(raw.count("horarios") + raw.count("HORARIOS"), 1);
    QVERIFY(TBackupConfig(m_pasta).Segunda());
}

void tst_BackupConfig::gravaChaveAChaveMantendoOutrosEscritores()
{
    gravar(bkp(), "[Agenda]\nDOMINGO=1\nHORARIOS=08:00\n");
    TBackupConfig c(m_pasta);
    // Another program changes the file after this one loaded it.
    gravar(bkp(), "[Agenda]\nDOMINGO=1\nHORARIOS=09:30\nEXTRA=guardar\n[OUTRA]\nChave=valor\n");
    c.SetPastaPadrao(QStringLiteral("/dados/bkp"));
    // The save merges into the file as it is now, not as it was at load, which is why EXTRA and
    // [OUTRA] survive.
    c.SalvarBackup();

    const zv::IniFile ini(bkp());
    QCOMPARE(ini.readString(QStringLiteral("Agenda"), QStringLiteral("EXTRA")), QStringLiteral("guardar"));
    QCOMPARE(ini.readString(QStringLiteral("OUTRA"), QStringLiteral("Chave")), QStringLiteral("valor"));
    // Keys this program holds: the last writer wins.
    QCOMPARE(ini.readString(QStringLiteral("Agenda"), QStringLiteral("HORARIOS")), QStringLiteral("08:00"));
    QCOMPARE(ini.readString(QStringLiteral("Agenda"), QStringLiteral("PASTAPADRAO")), QStringLiteral("/dados/bkp"));
}

void tst_BackupConfig::leBackupIniWindows1252EGravaUtf8()
{
    // The fixture is encoded in Windows-1252 and includes scrambled FTP fields; both must be
    // decoded correctly.
    gravar(bkp(), fixture("config-backup-windows1252/Backup.ini"));
    TBackupConfig c(m_pasta);
    QVERIFY(c.Domingo() && c.Quarta());
    QCOMPARE(c.Horarios(), QStringLiteral("08:00;20:30"));
    QCOMPARE(c.Inicializacao(), bkpAplicacao);
    QCOMPARE(c.Aplicacao(), bapTodos);
    QCOMPARE(c.PastaPadrao(), QStringLiteral("C:\\Cópias\\"));
    QVERIFY(c.FTP().EnviarFTP());
    QCOMPARE(c.FTP().Servidor(), QStringLiteral("ftp.exemplo.com"));
    QCOMPARE(c.FTP().Usuario(), QStringLiteral("backup"));
    QCOMPARE(c.FTP().Senha(), QStringLiteral("s3nh@"));
    QCOMPARE(c.FTP().Porta(), QStringLiteral("2121"));
    QCOMPARE(c.FTP().Pasta(), QStringLiteral("/bkp"));

    c.SetSexta(true);
    c.SalvarBackup();
    zv::IniFile::Encoding cod;
    zv::IniFile::decode(ler(bkp()), &cod);
    // After saving, the file must decode as UTF-8, where ó is the two bytes C3 B3.
    QCOMPARE(cod, zv::IniFile::Encoding::Utf8);
    QVERIFY(ler(bkp()).contains("C:\\C\xC3\xB3pias\\"));
    const TBackupConfig relida(m_pasta);
    QCOMPARE(relida.PastaPadrao(), QStringLiteral("C:\\Cópias\\"));
    QCOMPARE(relida.FTP().Senha(), QStringLiteral("s3nh@"));
    QVERIFY(relida.Sexta());
}

void tst_BackupConfig::legadoMovidoSemPerderConfiguracao_data()
{
    // The migration runs with and without a YUX7.exe beside the files, and both rows expect the
    // same result.
    QTest::addColumn<bool>("comYux7");
    QTest::newRow("com YUX7.exe") << true;
    QTest::newRow("sem YUX7.exe") << false;
}

void tst_BackupConfig::legadoMovidoSemPerderConfiguracao()
{
    QFETCH(bool, comYux7);
    if (comYux7)
        gravar(m_pasta + QStringLiteral("/YUX7.exe"), "MZ");
    const QByteArray legado = fixture("config-legado-windows1252/yuxcon.ini");
    gravar(yux(), legado);
    // Backup.ini already has a schedule, plus a copy folder, FTP and BURN values that the legacy
    // section does not carry.
    gravar(bkp(), "[Agenda]\nDOMINGO=1\nHORARIOS=03:00\nPASTACOPIA=/espelho\n"
                  "[FTP]\nCampo1=1\nCampo2=" + rot128(QStringLiteral("srv")).toUtf8() + "\nCampo3="
                      + rot128(QStringLiteral("u")).toUtf8() + "\nCampo4=" + rot128(QStringLiteral("p")).toUtf8()
                      + "\nCampo6=" + rot128(QStringLiteral("/d")).toUtf8() + "\n[BURN]\nGravar=1\nDrive=E:\n");

    TBackupConfig c(m_pasta);
    // The legacy schedule replaces the one it can carry...
    QVERIFY(c.Segunda() && c.Sexta());
    QVERIFY(!c.Domingo());
    QCOMPARE(c.Horarios(), QStringLiteral("12:30"));
    QCOMPARE(c.Inicializacao(), bkpServico);
    QCOMPARE(c.PastaPadrao(), QStringLiteral("D:\\Cópias\\"));
    // ...and what it cannot carry stays.
    QCOMPARE(c.PastaCopia(), QStringLiteral("/espelho"));
    QVERIFY(c.FTP().EnviarFTP());
    QCOMPARE(c.FTP().Servidor(), QStringLiteral("srv"));
    QCOMPARE(c.FTP().Pasta(), QStringLiteral("/d"));
    QVERIFY(c.Burn().Gravar());
    QCOMPARE(c.Burn().Drive(), QStringLiteral("E:"));

    // The values are in Backup.ini, so another reader sees them; the section left yuxcon.ini,
    // whose other lines and Windows-1252 encoding are as they were.
    QVERIFY(QFile::exists(bkp()));
    const zv::IniFile ini(bkp());
    QCOMPARE(ini.readString(QStringLiteral("Agenda"), QStringLiteral("SEXTA")), QStringLiteral("1"));
    QVERIFY(!ini.hasKey(QStringLiteral("Agenda"), QStringLiteral("DOMINGO")));
    QCOMPARE(ini.readString(QStringLiteral("Agenda"), QStringLiteral("PASTAPADRAO")), QStringLiteral("D:\\Cópias\\"));
    QCOMPARE(ini.readString(QStringLiteral("Agenda"), QStringLiteral("PASTACOPIA")), QStringLiteral("/espelho"));
    QVERIFY(ini.hasKey(QStringLiteral("FTP"), QStringLiteral("Campo4")));
    QVERIFY(ini.hasKey(QStringLiteral("BURN"), QStringLiteral("Gravar")));

    const QByteArray yuxDepois = ler(yux());
    QByteArray esperado = legado;
    // The expected yuxcon.ini is the original with everything from [YUXBKP] up to [SERVIDOR] cut
    // out, so [SERVIDOR] must follow [YUXBKP] in the fixture.
    const qsizetype ini0 = esperado.indexOf("[YUXBKP]");
    esperado.remove(ini0, esperado.indexOf("[SERVIDOR]") - ini0);
    QCOMPARE(yuxDepois, esperado);

    // A second load changes neither file.
    const QByteArray bkpDepois = ler(bkp());
    const TBackupConfig segunda(m_pasta);
    QCOMPARE(ler(yux()), yuxDepois);
    QCOMPARE(ler(bkp()), bkpDepois);
    QVERIFY(segunda.Segunda());
}

void tst_BackupConfig::legadoSemBackupIniAnterior()
{
    gravar(yux(), "[YUXBKP]\nTODODIA=1\nHORARIOS=22:00\nAPLICACAO=2\n");
    const TBackupConfig c(m_pasta);
    QVERIFY(c.TodoDia());
    // APLICACAO=2 reads as bapUsuario, the same mapping as in leituraDeValores.
    QCOMPARE(c.Aplicacao(), bapUsuario);
    // ler returns empty for both an emptied and a removed file, so either outcome passes.
    QCOMPARE(ler(yux()), QByteArray());
    const zv::IniFile ini(bkp());
    QCOMPARE(ini.readString(QStringLiteral("Agenda"), QStringLiteral("TODODIA")), QStringLiteral("1"));
    QCOMPARE(ini.readString(QStringLiteral("Agenda"), QStringLiteral("HORARIOS")), QStringLiteral("22:00"));
    QVERIFY(!ini.hasSection(QStringLiteral("FTP")) && !ini.hasSection(QStringLiteral("BURN")));
    QVERIFY(!ini.hasKey(QStringLiteral("Agenda"), QStringLiteral("PASTACOPIA")));
}

void tst_BackupConfig::legadoSemSecaoFicaIntocado()
{
    // A yuxcon.ini without [YUXBKP] must not be rewritten, and it must not cause a Backup.ini to
    // be created.
    const QByteArray conteudo("[YUX]\r\nCaminho = C:\\D\\YUX.FDB\r\n");
    gravar(yux(), conteudo);
    const QDateTime antes = QFileInfo(yux()).lastModified();
    QTest::qSleep(20); // so that a rewrite would show in the modification time
    const TBackupConfig c(m_pasta);
    QCOMPARE(ler(yux()), conteudo);
    QCOMPARE(QFileInfo(yux()).lastModified(), antes);
    QVERIFY(!QFile::exists(bkp()));
}

void tst_BackupConfig::legadoFicaQuandoBackupIniNaoPodeSerGravado()
{
    // A folder in the place of Backup.ini: no write can succeed (also for root).
    QVERIFY(QDir(m_pasta).mkdir(QStringLiteral("Backup.ini")));
    const QByteArray legado("[YUXBKP]\nQUINTA=1\nHORARIOS=10:00\n");
    gravar(yux(), legado);
    // The move failed, yet this load still uses the legacy values, and yuxcon.ini keeps them.
    const TBackupConfig c(m_pasta);
    QCOMPARE(ler(yux()), legado);
    QVERIFY(c.Quinta());
    QCOMPARE(c.Horarios(), QStringLiteral("10:00"));
}

void tst_BackupConfig::escritaPorNovoArquivoERenomeacao()
{
    gravar(bkp(), "[Agenda]\nDOMINGO=1\n");
    // Mode 0644 is set so the test can check that the replacement keeps it, unlike the 0600 given
    // to a newly created file.
    QVERIFY(QFile::setPermissions(bkp(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                             | QFileDevice::ReadOther));
    const QString vinculo = m_pasta + QStringLiteral("/vinculo");
    // A hard link to the old file: if the save wrote in place, the link would show the new bytes.
    QCOMPARE(::link(QFile::encodeName(bkp()).constData(), QFile::encodeName(vinculo).constData()), 0);

    TBackupConfig c(m_pasta);
    c.SetHorarios(QStringLiteral("01:00"));
    c.SalvarBackup();

    // The old file was never written in place: its other name still holds the old bytes.
    QCOMPARE(ler(vinculo), QByteArray("[Agenda]\nDOMINGO=1\n"));
    struct stat a {}, b {};
    QCOMPARE(::stat(QFile::encodeName(bkp()).constData(), &a), 0);
    QCOMPARE(::stat(QFile::encodeName(vinculo).constData(), &b), 0);
    // Different inodes show that Backup.ini is now another file, put in place by rename.
    QVERIFY(a.st_ino != b.st_ino);
    // The replaced file keeps its mode: other accounts' instances read the same schedule.
    QCOMPARE(int(a.st_mode & 0777), 0644);
    QCOMPARE(TBackupConfig(m_pasta).Horarios(), QStringLiteral("01:00"));
}

void tst_BackupConfig::processoMortoNaEscritaNaoCorrompe()
{
    const QByteArray original("[Agenda]\nDOMINGO=1\nHORARIOS=08:00\n[BURN]\nDrive=E:\n");
    gravar(bkp(), original);
    TBackupConfig c(m_pasta);
    c.SetPastaPadrao(QString(200000, u'x')); // a write far beyond the size the child may write

    // The child gets its own copy of c and writes the real file; the parent only waits, then
    // checks what remains on disk.
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        // The child dies from SIGXFSZ in the middle of writing the file.
        ::signal(SIGXFSZ, SIG_DFL);
        // Writing past 4096 bytes raises SIGXFSZ, and the default action restored above ends the
        // child partway through the write.
        struct rlimit lim {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        c.SalvarBackup();
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    // The child must die by that signal; an exit would mean the save finished or stopped before
    // reaching the limit.
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGXFSZ);

    // The original bytes are intact, so the partial data went to some file other than Backup.ini.
    QCOMPARE(ler(bkp()), original);
    const TBackupConfig depois(m_pasta);
    QVERIFY(depois.Domingo());
    QCOMPARE(depois.Burn().Drive(), QStringLiteral("E:"));
}

void tst_BackupConfig::arquivoDanificadoLidoEGuardadoAoLado_data()
{
    QTest::addColumn<QByteArray>("danificado");
    QTest::addColumn<QString>("horarios");
    QTest::addColumn<int>("dia"); // the day flag that is set, in key order
    // dia indexes {Domingo, Segunda, Terca}, the one flag each fixture is expected to set.
    QTest::newRow("NULs de escrita interrompida") << fixture("backup-ini-nul-prefix.ini") << "08:00;12:30" << 0;
    QTest::newRow("colchetes quebrados") << fixture("backup-ini-broken-brackets.ini") << "09:30" << 1;
    QTest::newRow("lixo binario antes das chaves") << fixture("backup-ini-binary-junk.ini") << "22:00" << 2;
}

void tst_BackupConfig::arquivoDanificadoLidoEGuardadoAoLado()
{
    QFETCH(QByteArray, danificado);
    QFETCH(QString, horarios);
    QFETCH(int, dia);
    gravar(bkp(), danificado);
    {
        // A single load both reads the intact keys and writes one copy of the damaged bytes beside
        // the file; ArquivoIlegivel returns that copy's path.
        TBackupConfig c(m_pasta);
        // The intact keys are read.
        QCOMPARE(c.Horarios(), horarios);
        const bool dias[3] = {c.Domingo(), c.Segunda(), c.Terca()};
        QVERIFY(dias[dia]);
        QCOMPARE(c.PastaPadrao(), QStringLiteral("/srv/copias"));
        QCOMPARE(c.Burn().Drive(), QStringLiteral("E:"));
        // The file as it was is kept beside.
        const QStringList copias = copiasIlegiveis(m_pasta);
        QCOMPARE(copias.size(), 1);
        QCOMPARE(c.ArquivoIlegivel(), copias.constFirst());
        QCOMPARE(ler(copias.constFirst()), danificado);
        c.SalvarBackup(); // as the window does when it goes
    }
    const TBackupConfig depois(m_pasta);
    QCOMPARE(depois.Horarios(), horarios);
    QCOMPARE(depois.Burn().Drive(), QStringLiteral("E:"));
    // After the save, the file parses as intact, and the later load makes no second copy.
    QVERIFY(zv::IniFile(bkp()).isIntact());
    QCOMPARE(copiasIlegiveis(m_pasta).size(), 1);
}

void tst_BackupConfig::arquivoIntegroNaoGeraCopia()
{
    // Comments starting with ; and #, a comment after a section header, CRLF line ends and blank
    // lines are all valid, so no copy is made.
    gravar(bkp(), "; agenda\r\n[Agenda] ; dias\r\nDOMINGO=1\r\n\r\n# fim\r\n[BURN]\r\nDrive=E:\r\n");
    const TBackupConfig c(m_pasta);
    QVERIFY(c.Domingo());
    QVERIFY(c.ArquivoIlegivel().isEmpty());
    QCOMPARE(copiasIlegiveis(m_pasta), QStringList());
}

void tst_BackupConfig::arquivoSemNadaLegivelNuncaSomeSemCopia()
{
    // Reads as empty: saving the defaults used to delete it with no copy.
    const QByteArray lixo = QByteArray(64, '\0') + QByteArray("\x01\x02\xff\xfe lixo\n[\n\x7f");
    gravar(bkp(), lixo);
    {
        TBackupConfig c(m_pasta);
        // Nothing in the file can be read, so every value is a default, yet the save must leave a
        // copy with the exact original bytes.
        c.SalvarBackup();
    }
    const QStringList copias = copiasIlegiveis(m_pasta);
    QCOMPARE(copias.size(), 1);
    QCOMPARE(ler(copias.constFirst()), lixo);
}

void tst_BackupConfig::arquivoDanificadoEmPastaSomenteLeituraNaoEAlterado()
{
    // A tmpfs mount from the test support; it can be made read-only or filled, which this test and
    // the next two use.
    zvtest::TmpfsMount disco;
    QVERIFY(disco.ok());
    const QByteArray danificado = fixture("backup-ini-nul-prefix.ini");
    gravar(disco.file(QStringLiteral("Backup.ini")), danificado);
    QVERIFY(disco.setReadOnly(true));
    TBackupConfig c(disco.path());
    QCOMPARE(c.Horarios(), QStringLiteral("08:00;12:30"));
    // It can be neither copied nor replaced: the save refuses and says why.
    c.SetHorarios(QStringLiteral("10:00"));
    try {
        c.SalvarBackup();
        QFAIL("a damaged file that could not be kept was written");
    } catch (const zv::Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("danificado")), qPrintable(e.message()));
    }
    // The refused save leaves the damaged file byte for byte as it was.
    QCOMPARE(ler(disco.file(QStringLiteral("Backup.ini"))), danificado);
}

void tst_BackupConfig::discoCheioMantemBackupIniEAvisa()
{
    zvtest::TmpfsMount disco;
    QVERIFY(disco.ok());
    const QString arquivo = disco.file(QStringLiteral("Backup.ini"));
    const QByteArray original("[Agenda]\nDOMINGO=1\nHORARIOS=08:00\n[BURN]\nDrive=E:\n");
    gravar(arquivo, original);
    TBackupConfig c(disco.path());
    c.SetHorarios(QStringLiteral("10:00"));
    c.SetPastaPadrao(QStringLiteral("/srv/copias"));
    // Once the disk is full, the new file cannot be written; the error must start with the fixed
    // message, and the original must stay whole.
    QVERIFY(disco.fill());
    try {
        c.SalvarBackup();
        QFAIL("a save on a full disk reported nothing");
    } catch (const zv::Error &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Não foi possível gravar as configurações")), qPrintable(e.message()));
    }
    QCOMPARE(ler(arquivo), original);
    QCOMPARE(TBackupConfig(disco.path()).Horarios(), QStringLiteral("08:00"));
}

void tst_BackupConfig::legadoComDiscoCheioMantemYuxcon()
{
    zvtest::TmpfsMount disco;
    QVERIFY(disco.ok());
    // yuxcon.ini holds another section besides the legacy one, and the disk is full before
    // loading.
    const QByteArray yuxcon("[CONEXAO]\nServidor=localhost\n[YUXBKP]\nSEXTA=1\nHORARIOS=18:00\n");
    gravar(disco.file(QStringLiteral("yuxcon.ini")), yuxcon);
    gravar(disco.file(QStringLiteral("YUX7.exe")), "MZ");
    QVERIFY(disco.fill());
    const TBackupConfig c(disco.path());
    // Nothing could be moved: the product's file is whole and this load still has the schedule.
    QCOMPARE(ler(disco.file(QStringLiteral("yuxcon.ini"))), yuxcon);
    QVERIFY(c.Sexta());
    QCOMPARE(c.Horarios(), QStringLiteral("18:00"));
    // ler returns empty for a missing or an empty Backup.ini, so either outcome passes.
    QVERIFY(ler(disco.file(QStringLiteral("Backup.ini"))).isEmpty());
}

void tst_BackupConfig::sobrasDeGravacaoInterrompidaSaoRemovidas()
{
    gravar(bkp(), "[Agenda]\nDOMINGO=1\n");
    // A partial write left beside Backup.ini, dated 1000000 seconds after the epoch, well in the
    // past, before the load that must remove it.
    const QString sobra = bkp() + QStringLiteral(".Ab12Cd");
    gravar(sobra, "[Agenda]\nDOM");
    const struct utimbuf antigo {1000000, 1000000};
    QCOMPARE(::utime(QFile::encodeName(sobra).constData(), &antigo), 0);
    const TBackupConfig c(m_pasta);
    QVERIFY(!QFile::exists(sobra));
    QVERIFY(c.Domingo());
}

void tst_BackupConfig::contasAbertasAOutrosGeramAviso_data()
{
    QTest::addColumn<int>("modo");
    QTest::addColumn<bool>("deOutro"); // owned by the second local account
    QTest::addColumn<QString>("correcao"); // empty: no warning
    // Any read or write bit for group or others must bring advice to run chmod 600; a file owned
    // by the second account must bring chown advice.
    QTest::newRow("so o dono") << 0600 << false << QString();
    QTest::newRow("lido por todos") << 0644 << false << QStringLiteral("chmod 600");
    QTest::newRow("lido pelo grupo") << 0640 << false << QStringLiteral("chmod 600");
    QTest::newRow("alterado por todos") << 0602 << false << QStringLiteral("chmod 600");
    QTest::newRow("de outro usuario") << 0600 << true << QStringLiteral("chown");
}

void tst_BackupConfig::contasAbertasAOutrosGeramAviso()
{
    QFETCH(int, modo);
    QFETCH(bool, deOutro);
    QFETCH(QString, correcao);
    TContasInternas::DefinirPasta(m_pasta);
    // DefinirPasta sends the accounts file lookup to the temporary folder; the guard resets it to
    // an empty path when the slot ends, even after a failed check.
    const auto volta = qScopeGuard([] { TContasInternas::DefinirPasta(QString()); });
    QVERIFY(TContasInternas::AvisoPermissoes().isEmpty()); // no file, nothing to say
    const QString contas = m_pasta + QStringLiteral("/BackupContas.ini");
    gravar(contas, "[Banco]\nSYSDBA=segredo\n");
    QCOMPARE(::chmod(QFile::encodeName(contas).constData(), mode_t(modo)), 0);
    if (deOutro) {
        // The second local account comes from the test support; chown to it needs enough rights to
        // change a file's owner.
        const passwd *pw = ::getpwnam(zvtest::otherAccount().toLocal8Bit().constData());
        QVERIFY(pw);
        QCOMPARE(::chown(QFile::encodeName(contas).constData(), pw->pw_uid, pw->pw_gid), 0);
    }
    const QString aviso = TContasInternas::AvisoPermissoes();
    if (correcao.isEmpty()) {
        QCOMPARE(aviso, QString());
        return;
    }
    QVERIFY2(aviso.contains(correcao) && aviso.contains(contas), qPrintable(aviso));
    // The advice must quote the file path, so it can be pasted as a shell command.
    QVERIFY(aviso.contains(QStringLiteral("chmod 600 \"") + contas + u'"'));
    // The warning must never include the stored password.
    QVERIFY(!aviso.contains(QStringLiteral("segredo")));
}

QTEST_GUILESS_MAIN(tst_BackupConfig)
#include "tst_BackupConfig.moc"
