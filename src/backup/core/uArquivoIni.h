#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// A private-profile settings file: section and key names match without regard to case, a missing
// file, section or key reads as the caller's default. Reads use the snapshot taken at load; every
// change re-reads the file, changes that one key or section and puts a new file in place by
// rename, so other writers' keys survive and no reader ever sees a half-written file.
class TArquivoIni {
public:
    enum class TCodificacao { Utf8, Windows1252, Utf16LE };

    explicit TArquivoIni(const QString &arquivo);
    ~TArquivoIni();
    TArquivoIni(const TArquivoIni &) = delete;
    TArquivoIni &operator=(const TArquivoIni &) = delete;

    const QString &Arquivo() const;
    bool Existe() const; // the file existed at the last load
    void Recarregar();
    // Replaces the snapshot with these bytes (as if read from the file).
    void CarregarDados(const QByteArray &dados);
    // Writes the snapshot back as a whole (a damaged file's intact keys, cleanly).
    bool Regravar();
    TCodificacao Codificacao() const; // of the last load

    bool ExisteSecao(const QString &secao) const;
    bool ExisteChave(const QString &secao, const QString &chave) const;
    bool SecaoVazia(const QString &secao) const; // absent or without keys
    bool SemSecoes() const;                      // nothing but possibly comments
    // A present key gives its value (possibly empty), with one pair of surrounding quotes removed.
    QString LerTexto(const QString &secao, const QString &chave, const QString &padrao = {}) const;
    // Decimal, or hexadecimal with "$" or "0x"; anything else gives the default.
    int LerInteiro(const QString &secao, const QString &chave, int padrao) const;
    bool LerBooleano(const QString &secao, const QString &chave, bool padrao) const;

    // Write-through changes; false when the file could not be written (nothing changed on disk).
    // A change that changes nothing does not touch the file.
    bool EscreverTexto(const QString &secao, const QString &chave, const QString &valor);
    bool ApagarChave(const QString &secao, const QString &chave);
    bool ApagarSecao(const QString &secao);
    // Removes the file; true when it is gone afterwards.
    bool ApagarArquivo();

    // How changes are written: UTF-8 always (default), or in the encoding the file was read in
    // when every character fits (for files that belong to other programs).
    void SetManterCodificacao(bool manter);
    // Why the last change or removal failed (empty after a success).
    QString UltimoErro() const;

    // The last load read the whole file: it could be opened and held no NUL bytes, broken section
    // headers or lines that are neither comments, headers nor keys. Keys that were intact are read
    // all the same; writing such a file back would drop what could not be read.
    bool Integro() const;
    // Copies the file as it is on disk beside it, as "<name>.ilegivel-<date-time>"; returns the
    // copy's name, empty when there was nothing to copy or the copy failed.
    QString GuardarCopiaIlegivel() const;

    // The bytes of the file as it would be written now (tests and the fuzz target).
    QByteArray Serializar() const;

    // Decides the encoding per file: UTF-16LE with its mark, valid UTF-8, else Windows-1252.
    static QString Decodificar(const QByteArray &dados, TCodificacao *codificacao = nullptr);
    // On a case-sensitive file system, finds `nome` in `pasta` without regard to case as Windows
    // would; gives pasta + nome when nothing matches.
    static QString LocalizarArquivo(const QString &pasta, const QString &nome);
    // Folder of the running executable, with a trailing "/".
    static QString PastaExecutavel();
    // `pasta` with exactly one trailing "/" (empty stays empty).
    static QString ComBarra(const QString &pasta);

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};
