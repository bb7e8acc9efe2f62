#pragma once

#include <QString>

#include <cstdint>

// The maker's products, in detection order; the value is the product table's row number.
enum TSistema : std::uint8_t {
    vaqPLAX = 0,
    vaqYUX = 1,
    vaqDREV = 2,
    vaqZIF = 3,
    vaqKWO = 4,
    vaqVESP = 5,
    vaqGUX = 6,
    vaqJEQD = 7,
    vaqWUSK = 8,
    vaqTUXAR = 9,
};

// The product installed in the executable's folder, found by the first of the products' settings
// files that exists there, with that product's row of the product table.
class TZorvantiInterno {
public:
    // `pastaExe` stands in for the executable's folder (tests); empty means the real one.
    explicit TZorvantiInterno(const QString &pastaExe = QString());

    TSistema Sistema() const { return sisZorvanti; }
    const QString &ArquivoIni() const { return sArquivoIni; } // empty when nothing was found
    const QString &TabelaTabdef() const { return sTabelaTABDEF; }
    const QString &CampoTabdef() const { return sCampoTABDEF; }
    const QString &InstaladorTabdef() const { return sInstaladorTabdef; }
    const QString &ArquivoXml() const { return sArquivoXml; }
    const QString &ServidorExe() const { return sServidorExe; }
    const QString &SiglaSite() const { return sSiglaSite; }
    const QString &PrefixoVersaoTabdef() const { return sPrefixoVersaoTabdef; }
    const QString &ConexaoTABDEFOnLine() const { return sConexaoTABDEFOnLine; }
    const QString &ConexaoTABDEFOffLine() const { return sConexaoTABDEFOffLine; }

    // `InstaladorTabdef` up to its first "." ("TABDEF" for "TABDEF.exe").
    QString NomeInstalador() const;

    // Base name of the settings file that identifies a product ("yuxcon" for vaqYUX).
    static QString ChaveDeteccao(TSistema sistema);

private:
    TSistema sisZorvanti = vaqPLAX;
    QString sArquivoIni;
    QString sTabelaTABDEF;
    QString sCampoTABDEF;
    QString sInstaladorTabdef;
    QString sArquivoXml;
    QString sServidorExe;
    QString sSiglaSite;
    QString sPrefixoVersaoTabdef;
    QString sConexaoTABDEFOnLine;
    QString sConexaoTABDEFOffLine;
};
