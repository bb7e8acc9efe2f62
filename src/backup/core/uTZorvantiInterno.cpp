/*
 * Works out which product is installed beside the executable and loads that product's row of a
 * fixed ten-row table into the object's fields. The constructor probes the rows in table order for
 * a settings file named after each row's key plus ".ini", and stops at the first one that exists.
 * The row index becomes the TSistema value, so the enum order and the table order must stay in
 * step. When no file is found, every field keeps its default: the first product and empty strings.
 * NomeInstalador and ChaveDeteccao then work from the loaded fields and the table without touching
 * the disk.
 */
#include "uTZorvantiInterno.h"

#include "platform/core/IniFile.h"

#include <QFileInfo>

namespace {

// One product's constants, kept as plain C strings so the table can be constexpr. An empty string
// means the product has no such value, and the constructor copies each one into the matching
// QString field.
struct LinhaProduto {
    const char *chave;            // settings file base name
    const char *tabelaTabdef;
    const char *campoTabdef;
    const char *prefixoVersao;
    const char *instalador;
    const char *arquivoXml;
    const char *siglaSite;
    const char *servidorExe;      // maker's internal file server (placeholder locations)
    const char *conexaoOnLine;
    const char *conexaoOffLine;
};

// Row order is the detection order, and the row index is the TSistema value. Rows 5 to 9 carry
// only a key and a server folder (row 8 not even that), so a product found by one of them gets
// empty strings for everything else.
constexpr LinhaProduto kProdutos[10] = {
    {"plax", "", "", "8.0.0.", "TABDEF.exe", "", "", R"(\\ZV-ARQUIVOS\Executaveis\PLAX\)", "", ""},
    {"yuxcon", "SCRIPTS", "CODIGO", "7.0.3.", "YUXDEF7.exe", "YUXDOW.xml", "YUX",
     R"(\\ZV-ARQUIVOS\Executaveis\YUX\)", R"(zv-tabdef:C:\Zorvanti\TABDEF\YUXDEF.FDB)",
     R"(localhost:C:\Zorvanti\YUX_7\YUX_DADOS\YUXDEF.FDB)"},
    {"drev", "", "", "7.5.0.", "", "", "", R"(\\ZV-ARQUIVOS\Executaveis\DREV\)", "", ""},
    {"ZORVANTI_ZIF_SERVER", "", "", "", "", "ZIF.xml", "ZIF", R"(\\ZV-ARQUIVOS\Executaveis\ZIF\)", "", ""},
    {"ZORVANTI_KWO_SERVER", R"(\\ZV-ARQUIVOS\Scripts\KWO\SCRIPTS.xml)", "NROSCRIPT", "2.0.0.", "TABDEF.exe",
     "KWO.xml", "KWO", R"(\\ZV-ARQUIVOS\Executaveis\KWO\)", "", ""},
    {"ZIF", "", "", "", "", "", "", R"(\\ZV-ARQUIVOS\Executaveis\VESP\)", "", ""},
    {"ZORVANTI_GUX_SERVER", "", "", "", "", "", "", R"(\\ZV-ARQUIVOS\Executaveis\GUX\)", "", ""},
    {"ZORVANTI_JEQD_SERVER", "", "", "", "", "", "", R"(\\ZV-ARQUIVOS\Executaveis\JEQD\)", "", ""},
    {"WUSK", "", "", "", "", "", "", "", "", ""},
    {"TUXAR", "", "", "", "", "", "", R"(\\ZV-ARQUIVOS\Executaveis\TUXAR\)", "", ""},
};

} // namespace

TZorvantiInterno::TZorvantiInterno(const QString &pastaExe)
{
    const QString pasta = pastaExe.isEmpty() ? zv::IniFile::executableDir() : zv::IniFile::withTrailingSlash(pastaExe);
    // Ten is the size of kProdutos and the number of TSistema values. The first row whose file
    // exists wins: with both plax.ini and yuxcon.ini present, the result is vaqPLAX.
    for (int linha = 0; linha < 10; ++linha) {
        const LinhaProduto &p = kProdutos[linha];
        // Windows finds the file whatever the letter case of its name; so do we.
        const QString arquivo =
            zv::IniFile::findFile(pasta, QString::fromLatin1(p.chave) + QStringLiteral(".ini"));
        // Only an existing regular file counts; anything else moves on to the next row.
        if (!QFileInfo(arquivo).isFile())
            continue;
        // The row index maps straight onto the enum, because the enum values run 0 to 9 in table
        // order.
        sisZorvanti = static_cast<TSistema>(linha);
        sArquivoIni = arquivo;
        sTabelaTABDEF = QString::fromLatin1(p.tabelaTabdef);
        sCampoTABDEF = QString::fromLatin1(p.campoTabdef);
        sPrefixoVersaoTabdef = QString::fromLatin1(p.prefixoVersao);
        sInstaladorTabdef = QString::fromLatin1(p.instalador);
        sArquivoXml = QString::fromLatin1(p.arquivoXml);
        sSiglaSite = QString::fromLatin1(p.siglaSite);
        sServidorExe = QString::fromLatin1(p.servidorExe);
        sConexaoTABDEFOnLine = QString::fromLatin1(p.conexaoOnLine);
        sConexaoTABDEFOffLine = QString::fromLatin1(p.conexaoOffLine);
        // Returning at the first match leaves the later rows unread. With no match, the member
        // defaults (vaqPLAX and empty strings) stay in place.
        return;
    }
}

QString TZorvantiInterno::NomeInstalador() const
{
    // For "TABDEF.exe" the first dot is at 6, and left(6) gives "TABDEF". A name without a dot
    // comes back whole.
    const qsizetype ponto = sInstaladorTabdef.indexOf(u'.');
    return ponto < 0 ? sInstaladorTabdef : sInstaladorTabdef.left(ponto);
}

QString TZorvantiInterno::ChaveDeteccao(TSistema sistema)
{
    // The modulo keeps any out-of-range enum value inside the table: a value of 12 reads row 2.
    return QString::fromLatin1(kProdutos[static_cast<int>(sistema) % 10].chave);
}
