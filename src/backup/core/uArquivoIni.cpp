#include "uArquivoIni.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>

#include "platform/core/SaveFile.h"

// Text reaches the parser as UTF-8 already decoded here, so it needs no converter of its own.
#define SI_NO_CONVERSION
// The packaged header keeps the template bodies behind this switch; this unit instantiates them.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

// CSimpleIniA is the variant whose section and key names match without regard to case.

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace {

// Windows-1252 bytes 0x80..0x9F; the five unassigned ones map to the same C1 code points, as the
// Windows conversion does, so every byte has a character and the mapping goes both ways.
constexpr std::array<char16_t, 32> kCp1252Alto = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool utf8Valido(const QByteArray &dados)
{
    const auto *p = reinterpret_cast<const unsigned char *>(dados.constData());
    const qsizetype n = dados.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned int minimo = 0;
        unsigned int cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, minimo = 0x80, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, minimo = 0x800, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, minimo = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

QString deWindows1252(const QByteArray &dados)
{
    QString s;
    s.reserve(dados.size());
    for (const char ch : dados) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b <= 0x9F)
            s.append(QChar(kCp1252Alto[b - 0x80]));
        else
            s.append(QChar(b));
    }
    return s;
}

// Empty optional when some character has no Windows-1252 byte.
std::optional<QByteArray> paraWindows1252(const QString &texto)
{
    QByteArray out;
    out.reserve(texto.size());
    for (const QChar ch : texto) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        bool achou = false;
        for (int k = 0; k < 32; ++k) {
            if (kCp1252Alto[k] == u) {
                out.append(static_cast<char>(0x80 + k));
                achou = true;
                break;
            }
        }
        if (!achou)
            return std::nullopt;
    }
    return out;
}

bool parseInteiro(QString s, int *valor)
{
    s = s.trimmed();
    bool negativo = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negativo = s.startsWith(u'-');
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith(u'$')) {
        base = 16, s.remove(0, 1);
    } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16, s.remove(0, 2);
    } else if (s.startsWith(u'x', Qt::CaseInsensitive)) {
        base = 16, s.remove(0, 1);
    }
    if (s.isEmpty())
        return false;
    for (const QChar c : s) {
        // toLongLong would also accept blanks and signs inside; the whole text must be digits.
        if (!(c.isDigit() || (base == 16 && QStringLiteral("abcdefABCDEF").contains(c))) || c.unicode() > 0x7F)
            return false;
    }
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok, base);
    if (!ok)
        return false;
    const qlonglong r = negativo ? -v : v;
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        return false;
    *valor = static_cast<int>(r);
    return true;
}

std::string u8(const QString &s)
{
    return s.toUtf8().toStdString();
}

} // namespace

namespace {

// The parse of one file's bytes, with what is needed to write it back the same way.
struct Imagem {
    std::unique_ptr<CSimpleIniA> ini;
    TArquivoIni::TCodificacao codificacao = TArquivoIni::TCodificacao::Utf8;
    bool bom = false;
    bool crlf = false;
    bool integro = true;
};

} // namespace

struct TArquivoIni::Dados {
    QString arquivo;
    bool existe = false;
    TCodificacao codificacao = TCodificacao::Utf8;
    bool bom = false;
    bool crlf = false;
    bool manterCodificacao = false;
    bool integro = true;
    mutable QString erro;
    std::unique_ptr<CSimpleIniA> ini;

    // Re-reads the file, applies one change and, when it changed anything, puts the new file in
    // place.
    bool alterar(const std::function<bool(CSimpleIniA &)> &mudanca);
    // Puts `bytes` in place of the file through a new file and a rename.
    bool gravar(const QByteArray &bytes) const;
    // Takes a parse as the snapshot.
    void adotar(Imagem &im);
};

namespace {

// Calls `f` with each line (its line break included) and the line trimmed.
template <typename F>
void paraCadaLinha(const QString &texto, F f)
{
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        qsizetype fim = texto.indexOf(u'\n', inicio);
        fim = fim < 0 ? texto.size() : fim + 1;
        const QStringView linha = QStringView(texto).mid(inicio, fim - inicio);
        f(linha, linha.trimmed());
        inicio = fim;
    }
}

// The name in a trimmed header line, up to its "]" or, when that is missing, the line's end.
QStringView nomeSecao(QStringView t)
{
    const qsizetype fecha = t.indexOf(u']');
    return (fecha < 0 ? t.mid(1) : t.mid(1, fecha - 1)).trimmed();
}

// The text with what a private-profile reader cannot use taken out: NUL characters (a torn write
// leaves them), lines that are neither blank, comments, section headers nor keys. A header that
// lost its closing bracket still opens its section. `integro` tells whether anything was changed.
QString semDanos(const QString &texto, bool *integro)
{
    *integro = true;
    QString limpo = texto;
    if (limpo.contains(QChar(0))) {
        limpo.remove(QChar(0));
        *integro = false;
    }
    QString out;
    out.reserve(limpo.size());
    paraCadaLinha(limpo, [&](QStringView linha, QStringView t) {
        if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#')) {
            out.append(linha);
        } else if (t.startsWith(u'[')) {
            const qsizetype fecha = t.indexOf(u']');
            const QStringView resto = fecha < 0 ? QStringView() : t.mid(fecha + 1).trimmed();
            if (fecha > 0 && (resto.isEmpty() || resto.startsWith(u';') || resto.startsWith(u'#'))) {
                out.append(linha); // a comment may follow the header
            } else {
                const QStringView nome = nomeSecao(t);
                *integro = false;
                if (!nome.isEmpty() && !nome.contains(u'['))
                    out.append(u'[' + nome.toString() + QStringLiteral("]\n"));
            }
        } else if (t.indexOf(u'=') > 0) {
            out.append(linha);
        } else {
            *integro = false;
        }
    });
    return out;
}

Imagem analisar(const QByteArray &dados)
{
    Imagem im;
    const QString texto = semDanos(TArquivoIni::Decodificar(dados, &im.codificacao), &im.integro);
    im.bom = dados.startsWith("\xEF\xBB\xBF") || dados.startsWith("\xFF\xFE");
    im.crlf = texto.contains(QLatin1String("\r\n"));
    im.ini = std::make_unique<CSimpleIniA>(true, false, false);
    im.ini->SetSpaces(false);
    const QByteArray utf8 = texto.toUtf8();
    if (im.ini->LoadData(utf8.constData(), static_cast<size_t>(utf8.size())) < 0) {
        im.ini->Reset();
        im.integro = false;
    }
    return im;
}

// Bytes of the file as it is on disk now; empty when missing. False when it exists but cannot be
// read, so a write does not replace a file it never saw.
bool lerDisco(const QString &arquivo, QByteArray *dados, bool *existe)
{
    QFile f(arquivo);
    *existe = f.exists();
    dados->clear();
    if (!*existe)
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *dados = f.readAll();
    return true;
}

QByteArray paraUtf16(const QString &texto)
{
    QByteArray out("\xFF\xFE", 2);
    for (const QChar ch : texto) {
        out.append(static_cast<char>(ch.unicode() & 0xFF));
        out.append(static_cast<char>(ch.unicode() >> 8));
    }
    return out;
}

// The bytes in the preferred encoding, unless the next read would decide the encoding otherwise
// (Windows-1252 bytes that happen to be valid UTF-8 or to start like a byte-order mark, text
// UTF-8 cannot carry): then the first encoding that reads back as the same text.
QByteArray codificar(const QString &texto, TArquivoIni::TCodificacao codificacao, bool bom, bool manterCodificacao)
{
    auto volta = [&](const QByteArray &b) { return TArquivoIni::Decodificar(b) == texto; };
    if (manterCodificacao && codificacao == TArquivoIni::TCodificacao::Windows1252) {
        if (auto bytes = paraWindows1252(texto); bytes && volta(*bytes))
            return *bytes;
    }
    if (manterCodificacao && codificacao == TArquivoIni::TCodificacao::Utf16LE)
        return paraUtf16(texto);
    const QByteArray utf8 = texto.toUtf8();
    const QByteArray comMarca = QByteArray("\xEF\xBB\xBF") + utf8;
    const bool preferirMarca = bom && codificacao == TArquivoIni::TCodificacao::Utf8;
    for (const QByteArray &b : preferirMarca ? QList<QByteArray>{comMarca, utf8} : QList<QByteArray>{utf8, comMarca}) {
        if (volta(b))
            return b;
    }
    return paraUtf16(texto);
}

QByteArray serializar(const CSimpleIniA &ini, TArquivoIni::TCodificacao codificacao, bool bom,
                      bool crlf, bool manterCodificacao)
{
    std::string saida;
    ini.Save(saida, false);
    QString texto = QString::fromUtf8(saida.data(), static_cast<qsizetype>(saida.size()));
    if (crlf)
        texto.replace(u'\n', QLatin1String("\r\n"));
    return codificar(texto, codificacao, bom, manterCodificacao);
}

// The text without the lines of every section named `secao` (header to the next header), the
// rest byte for byte as it was.
QString semSecao(const QString &texto, const QString &secao, bool *mudou)
{
    QString out;
    out.reserve(texto.size());
    bool dentro = false;
    *mudou = false;
    paraCadaLinha(texto, [&](QStringView linha, QStringView t) {
        if (t.startsWith(u'['))
            dentro = nomeSecao(t).compare(secao, Qt::CaseInsensitive) == 0;
        if (dentro)
            *mudou = true;
        else
            out.append(linha);
    });
    return out;
}

} // namespace

TArquivoIni::TArquivoIni(const QString &arquivo) : d(std::make_unique<Dados>())
{
    d->arquivo = arquivo;
    Recarregar();
}

TArquivoIni::~TArquivoIni() = default;

const QString &TArquivoIni::Arquivo() const
{
    return d->arquivo;
}

bool TArquivoIni::Existe() const
{
    return d->existe;
}

TArquivoIni::TCodificacao TArquivoIni::Codificacao() const
{
    return d->codificacao;
}

void TArquivoIni::Recarregar()
{
    QByteArray dados;
    bool existe = false;
    const bool lido = lerDisco(d->arquivo, &dados, &existe);
    CarregarDados(dados);
    d->existe = existe;
    // A file that is there but cannot be opened was not read at all.
    d->integro = d->integro && lido;
}

void TArquivoIni::CarregarDados(const QByteArray &dados)
{
    Imagem im = analisar(dados);
    d->adotar(im);
    d->existe = true;
}

bool TArquivoIni::Regravar()
{
    const QByteArray novo = Serializar();
    if (!d->gravar(novo))
        return false;
    CarregarDados(novo);
    return true;
}

QString TArquivoIni::UltimoErro() const
{
    return d->erro;
}

bool TArquivoIni::Integro() const
{
    return d->integro;
}

QString TArquivoIni::GuardarCopiaIlegivel() const
{
    QFile original(d->arquivo);
    if (!original.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = original.readAll();
    if (original.error() != QFileDevice::NoError)
        return {};
    const QString base = d->arquivo + QStringLiteral(".ilegivel-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString nome = base;
    for (int n = 2; QFileInfo::exists(nome) || QFileInfo(nome).isSymLink(); ++n)
        nome = base + u'-' + QString::number(n);
    return zv::trySaveFile(nome, bytes, &d->erro) ? nome : QString();
}

bool TArquivoIni::ExisteSecao(const QString &secao) const
{
    return d->ini->GetSection(u8(secao).c_str()) != nullptr;
}

bool TArquivoIni::ExisteChave(const QString &secao, const QString &chave) const
{
    return d->ini->GetValue(u8(secao).c_str(), u8(chave).c_str(), nullptr) != nullptr;
}

bool TArquivoIni::SecaoVazia(const QString &secao) const
{
    return d->ini->GetSectionSize(u8(secao).c_str()) <= 0;
}

bool TArquivoIni::SemSecoes() const
{
    CSimpleIniA::TNamesDepend secoes;
    d->ini->GetAllSections(secoes);
    return secoes.empty();
}

QString TArquivoIni::LerTexto(const QString &secao, const QString &chave, const QString &padrao) const
{
    const char *v = d->ini->GetValue(u8(secao).c_str(), u8(chave).c_str(), nullptr);
    if (!v)
        return padrao;
    QString s = QString::fromUtf8(v);
    // The private-profile reader drops one pair of matching quotes around a value.
    if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front())
        s = s.mid(1, s.size() - 2);
    return s;
}

int TArquivoIni::LerInteiro(const QString &secao, const QString &chave, int padrao) const
{
    int v = 0;
    return parseInteiro(LerTexto(secao, chave), &v) ? v : padrao;
}

bool TArquivoIni::LerBooleano(const QString &secao, const QString &chave, bool padrao) const
{
    return LerInteiro(secao, chave, padrao ? 1 : 0) != 0;
}

bool TArquivoIni::EscreverTexto(const QString &secao, const QString &chave, const QString &valor)
{
    // A line break cannot be stored in a private-profile value; it would cut the line.
    QString umaLinha = valor;
    umaLinha.replace(u'\r', u' ').replace(u'\n', u' ');
    const std::string s = u8(secao), k = u8(chave), v = u8(umaLinha);
    return d->alterar([&](CSimpleIniA &ini) {
        const char *atual = ini.GetValue(s.c_str(), k.c_str(), nullptr);
        if (atual && v == atual)
            return false;
        return ini.SetValue(s.c_str(), k.c_str(), v.c_str(), nullptr, true) >= 0;
    });
}

bool TArquivoIni::ApagarChave(const QString &secao, const QString &chave)
{
    const std::string s = u8(secao), k = u8(chave);
    return d->alterar([&](CSimpleIniA &ini) { return ini.Delete(s.c_str(), k.c_str(), false); });
}

bool TArquivoIni::ApagarSecao(const QString &secao)
{
    // Done on the text, as the private-profile writer does, so that the rest of a file that
    // belongs to another program keeps every line as it was.
    QByteArray dados;
    bool existe = false;
    if (!lerDisco(d->arquivo, &dados, &existe)) {
        d->erro = QStringLiteral("o arquivo existe mas não pôde ser lido");
        return false;
    }
    TCodificacao codificacao = TCodificacao::Utf8;
    const QString texto = Decodificar(dados, &codificacao);
    bool mudou = false;
    const QString novo = semSecao(texto, secao, &mudou);
    if (mudou) {
        const bool bom = dados.startsWith("\xEF\xBB\xBF") || dados.startsWith("\xFF\xFE");
        dados = codificar(novo, codificacao, bom, d->manterCodificacao);
        if (!d->gravar(dados))
            return false;
    }
    CarregarDados(dados);
    d->existe = existe;
    return true;
}

bool TArquivoIni::ApagarArquivo()
{
    QFile f(d->arquivo);
    if (f.exists() && !f.remove()) {
        d->erro = f.errorString();
        return false;
    }
    d->erro.clear();
    CarregarDados({});
    d->existe = false;
    return true;
}

void TArquivoIni::SetManterCodificacao(bool manter)
{
    d->manterCodificacao = manter;
}

QByteArray TArquivoIni::Serializar() const
{
    return serializar(*d->ini, d->codificacao, d->bom, d->crlf, d->manterCodificacao);
}

bool TArquivoIni::Dados::alterar(const std::function<bool(CSimpleIniA &)> &mudanca)
{
    Dados &d = *this;
    QByteArray dados;
    bool existe = false;
    if (!lerDisco(d.arquivo, &dados, &existe)) {
        d.erro = QStringLiteral("o arquivo existe mas não pôde ser lido");
        return false;
    }
    Imagem im = analisar(dados);
    const bool mudou = mudanca(*im.ini);
    if (mudou) {
        const QByteArray novo = serializar(*im.ini, im.codificacao, im.bom, im.crlf, d.manterCodificacao);
        if (!d.gravar(novo))
            return false;
        existe = true;
        im = analisar(novo);
    }
    d.adotar(im);
    d.existe = existe;
    return true;
}

void TArquivoIni::Dados::adotar(Imagem &im)
{
    ini = std::move(im.ini);
    codificacao = im.codificacao;
    bom = im.bom;
    crlf = im.crlf;
    integro = im.integro;
}

bool TArquivoIni::Dados::gravar(const QByteArray &bytes) const
{
    erro.clear();
    return zv::trySaveFile(arquivo, bytes, &erro);
}

QString TArquivoIni::Decodificar(const QByteArray &dados, TCodificacao *codificacao)
{
    TCodificacao c = TCodificacao::Utf8;
    QString texto;
    if (dados.startsWith("\xFF\xFE")) {
        c = TCodificacao::Utf16LE;
        const qsizetype n = (dados.size() - 2) / 2;
        texto.resize(n);
        for (qsizetype i = 0; i < n; ++i) {
            const auto lo = static_cast<unsigned char>(dados[2 + 2 * i]);
            const auto hi = static_cast<unsigned char>(dados[3 + 2 * i]);
            texto[i] = QChar(static_cast<char16_t>(lo | (hi << 8)));
        }
    } else if (dados.startsWith("\xEF\xBB\xBF")) {
        texto = QString::fromUtf8(dados.constData() + 3, dados.size() - 3);
    } else if (utf8Valido(dados)) {
        texto = QString::fromUtf8(dados);
    } else {
        c = TCodificacao::Windows1252;
        texto = deWindows1252(dados);
    }
    if (codificacao)
        *codificacao = c;
    return texto;
}

QString TArquivoIni::ComBarra(const QString &pasta)
{
    if (pasta.isEmpty())
        return pasta;
    QString p = pasta;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p.endsWith(u'/') ? p : p + u'/';
}

QString TArquivoIni::LocalizarArquivo(const QString &pasta, const QString &nome)
{
    const QString base = ComBarra(pasta);
    const QString exato = base + nome;
    if (QFileInfo::exists(exato))
        return exato;
    const QDir dir(pasta.isEmpty() ? QStringLiteral(".") : pasta);
    const QStringList nomes = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &n : nomes) {
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return base + n;
    }
    return exato;
}

QString TArquivoIni::PastaExecutavel()
{
    if (QCoreApplication::instance())
        return ComBarra(QCoreApplication::applicationDirPath());
    return ComBarra(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath());
}
