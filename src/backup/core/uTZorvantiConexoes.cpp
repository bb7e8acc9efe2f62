/*
 * Works out the detected product's database connection from the product's settings file, and
 * builds the texts the main window shows. The constructor takes the system and the settings path
 * from TZorvantiInterno. It picks that system's row of kRegras for its acronym, INI section and
 * database user, then builds server, database path and port from keys, with defaults for missing
 * values. The password comes from TContasInternas. CarregarConexao copies the result into
 * TConexaoCarregada and adds the port to the server and the SYSTEM.DAT path.
 */
#include "uTZorvantiConexoes.h"

#include "platform/core/IniFile.h"
#include "uContasInternas.h"

#include <algorithm>

namespace {

const QString kLocalhost = QStringLiteral("localhost");
const QString kServidor = QStringLiteral("Servidor");
const QString kBase = QStringLiteral("Caminho_Base_Dados");

// One row per system: its acronym, the INI section its keys are read from, and the database user
// name.
struct RegraLinha {
    const char *sigla;
    const char *secao;
    const char *usuario;
};

// Indexed by the system value itself, so row order must follow that value's numbering; the VESP
// row reads the ZIF section.
constexpr RegraLinha kRegras[10] = {
    {"PLAX", "PLAX", "PIIROGJ1"}, {"YUX", "YUX", "VAQYUX"},   {"DREV", "DREV", "SYSDBA"},
    {"ZIF", "ZIF", "SYSDBA"},     {"KWO", "KWO", "SYSDBA"},   {"VESP", "ZIF", "SYSDBA"},
    {"GUX", "GUX", "SYSDBA"},     {"JEQD", "JEQ", "SYSDBA"},  {"WUSK", "WUSK", "PIIROGJ1"},
    {"TUXAR", "TUXAR", "SYSDBA"},
};

// Index just past the folder part. For "srv/dados/a.fdb" the last '/' is at 9, giving 10. For
// "D:A.FDB", with no separator, the drive rule gives 2, and a bare "A.FDB" gives 0.
qsizetype fimDaPasta(const QString &caminho)
{
    // Either separator counts, and the later one wins, so a mixed "C:\a/b" splits at the '/'.
    const qsizetype barra = std::max(caminho.lastIndexOf(u'\\'), caminho.lastIndexOf(u'/'));
    if (barra >= 0)
        return barra + 1;
    // Only an ASCII letter followed by ':' counts as a drive.
    if (caminho.size() >= 2 && caminho.at(1) == u':' && caminho.at(0).isLetter() && caminho.at(0).unicode() < 0x80)
        return 2;
    return 0;
}

} // namespace

QString PastaCaminhoServidor(const QString &caminho)
{
    return caminho.left(fimDaPasta(caminho));
}

QString NomeCaminhoServidor(const QString &caminho)
{
    return caminho.mid(fimDaPasta(caminho));
}

QString CaminhoDAT(const QString &caminhoFDB)
{
    return PastaCaminhoServidor(caminhoFDB) + QStringLiteral("SYSTEM.DAT");
}

TZorvantiConexoes::TZorvantiConexoes(const QString &pastaExe, const QDate &hoje)
{
    {
        // The block limits interno and the open INI file to the reading; only the members outlive
        // it.
        const TZorvantiInterno interno(pastaExe);
        sisZorvanti = interno.Sistema();
        const zv::IniFile ini(interno.ArquivoIni());

        const RegraLinha &r = kRegras[sisZorvanti];
        const QString secao = QString::fromLatin1(r.secao);
        sSiglaSistema = QString::fromLatin1(r.sigla);
        sUsuario = QString::fromLatin1(r.usuario);
        // Only YUX, DREV and VESP set a port; every other system leaves it empty.
        sPorta.clear();

        // ANO defaults to the four-digit year of hoje, so a file without that key targets the
        // current year's database.
        const QString anoPadrao = hoje.toString(QStringLiteral("yyyy"));
        // Each lambda reads its key when called; PLAX and TUXAR call ano() twice and get the same
        // value both times.
        auto servidor = [&] { return ini.readString(secao, kServidor, kLocalhost); };
        auto base = [&] { return ini.readString(secao, kBase); };
        auto ano = [&] { return ini.readString(secao, QStringLiteral("ANO"), anoPadrao); };

        switch (sisZorvanti) {
        case vaqPLAX:
            sServidor = servidor();
            // With base "C:\P\" and year Y this gives "C:\P\ARQY\PLAXY.FDB"; base must end with
            // its own separator, since none is added.
            sCaminhoFDB = base() + QStringLiteral("ARQ") + ano() + QStringLiteral("\\PLAX") + ano() + QStringLiteral(".FDB");
            break;
        case vaqYUX: {
            const QString secaoServidor = QStringLiteral("SERVIDOR");
            // Protocol 1, also the default, forces localhost and ignores NOME; any other value
            // uses NOME from the SERVIDOR section.
            if (ini.readInt(secaoServidor, QStringLiteral("PROTOCOLO"), 1) == 1)
                sServidor = kLocalhost;
            else
                sServidor = ini.readString(secaoServidor, QStringLiteral("NOME"), kLocalhost);
            // YUX reads a full database path from the "Caminho" key, not a base folder.
            sCaminhoFDB = ini.readString(secao, QStringLiteral("Caminho"),
                                       QStringLiteral("C:\\ZORVANTI\\YUX_7\\YUX_DADOS\\YUX.FDB"));
            sPorta = ini.readString(secaoServidor, QStringLiteral("PORTA"));
            break;
        }
        case vaqDREV:
            sServidor = servidor();
            sCaminhoFDB = base() + QStringLiteral("BOLQ_DADOS\\DREVDADOS.FDB");
            sPorta = ini.readString(secao, QStringLiteral("PORTACON"));
            break;
        case vaqZIF:
            sServidor = servidor();
            sCaminhoFDB = base() + QStringLiteral("DADOS\\ZIF.FDB");
            break;
        case vaqKWO:
            sServidor = servidor();
            sCaminhoFDB = base() + QStringLiteral("DADOS\\KWO.FDB");
            break;
        case vaqVESP:
            sServidor = servidor();
            sCaminhoFDB = base() + QStringLiteral("SECRETARIA.FDB");
            sPorta = ini.readString(secao, QStringLiteral("Porta"));
            break;
        case vaqGUX:
            sServidor = servidor();
            sCaminhoFDB = base() + QStringLiteral("DADOS\\GUX.FDB");
            break;
        case vaqJEQD:
            sServidor = servidor();
            sCaminhoFDB = base() + QStringLiteral("DADOS\\JEQ.FDB");
            break;
        case vaqWUSK:
            sServidor = servidor();
            sCaminhoFDB = base() + QStringLiteral("DADOS\\WUSK.FDB");
            break;
        case vaqTUXAR:
            sServidor = servidor();
            sCaminhoFDB = base() + QStringLiteral("DADOS") + ano() + QStringLiteral("\\TUXAR") + ano() + QStringLiteral(".FDB");
            break;
        }
    }
    // A server read as blank or spaces only falls back to localhost.
    if (sServidor.trimmed().isEmpty())
        sServidor = kLocalhost;
    // The fixed accounts' passwords are a setting, not program text.
    sSenha = TContasInternas::SenhaBanco(sUsuario);
}

TConexaoCarregada CarregarConexao(const QString &pastaExe, const QDate &hoje)
{
    const TZorvantiConexoes conexao(pastaExe, hoje);
    TConexaoCarregada c;
    c.sSiglaSistema = conexao.SiglaSistema();
    c.sCaption = QStringLiteral("Zorvanti S/C Ltda. - Software [") + conexao.SiglaSistema() + u']';
    c.sLbSis = conexao.SiglaSistema();
    c.campos.sServidor = conexao.Servidor();
    c.campos.sPorta = conexao.Porta();
    c.campos.sCaminhoFDB = conexao.CaminhoFDB();
    c.campos.sUsuario = conexao.Usuario();
    c.campos.sSenha = conexao.Senha();
    // Derived from the database path before anything else is changed, so "C:\D\YUX.FDB" gives
    // "C:\D\SYSTEM.DAT".
    c.campos.sCaminhoDAT = CaminhoDAT(c.campos.sCaminhoFDB);
    // The port is joined only into the shown server text, not into sPorta: "srv" with port "3050"
    // becomes "srv/3050".
    if (!c.campos.sPorta.isEmpty())
        c.campos.sServidor += u'/' + c.campos.sPorta;
    c.sTituloBalao = c.sLbSis + QStringLiteral(" Backup - Zorvanti");
    c.sHint = c.sTituloBalao;
    return c;
}
