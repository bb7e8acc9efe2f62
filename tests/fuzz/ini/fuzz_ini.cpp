// Any bytes as a settings file: reading, the encoding decision, a key write and a section erase
// must neither crash nor hang, and what is written must read back.
#include "platform/core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>

#include <unistd.h>

namespace {

const QString &arquivoDeTrabalho()
{
    static const QString arquivo = QDir::tempPath() + QStringLiteral("/fuzz_ini.%1.ini").arg(::getpid());
    return arquivo;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    zv::IniFile::Encoding codificacao;
    (void)zv::IniFile::decode(bytes, &codificacao);

    zv::IniFile ini{QString()};
    ini.loadData(bytes);
    const QString secoes[] = {QStringLiteral("Agenda"), QStringLiteral("FTP"), QStringLiteral("YUXBKP"),
                              QStringLiteral("")};
    for (const QString &s : secoes) {
        (void)ini.hasSection(s);
        (void)ini.isSectionEmpty(s);
        (void)ini.readString(s, QStringLiteral("HORARIOS"), QStringLiteral("d"));
        (void)ini.readInt(s, QStringLiteral("INICIALIZACAO"), 7);
        (void)ini.readBool(s, QStringLiteral("Campo1"), false);
    }
    (void)ini.hasNoSections();

    // The form this reader writes reads back to the values it read.
    const QString horarios = ini.readString(QStringLiteral("Agenda"), QStringLiteral("HORARIOS"));
    {
        zv::IniFile volta{QString()};
        volta.loadData(ini.serialize());
        if (QString::fromUtf8(horarios.toUtf8()) == horarios
            && volta.readString(QStringLiteral("Agenda"), QStringLiteral("HORARIOS")) != horarios)
            std::abort();
    }

    // The file operations sync to disk: only every fourth input goes through them, so that the
    // parsing above keeps its pace.
    if (size % 4 != 0)
        return 0;
    // What is written reads back with the same value for a key that was set.
    const QString &arquivo = arquivoDeTrabalho();
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    zv::IniFile disco(arquivo);
    disco.setKeepEncoding(size % 2 == 0);
    disco.removeSection(QStringLiteral("YUXBKP"));
    const QString valor = QString::fromUtf8(bytes.left(16)).remove(u'\0').trimmed();
    if (disco.writeString(QStringLiteral("Agenda"), QStringLiteral("HORARIOS"), valor)) {
        zv::IniFile relido(arquivo);
        QString esperado = valor;
        esperado.replace(u'\r', u' ').replace(u'\n', u' ');
        const QString lido = relido.readString(QStringLiteral("Agenda"), QStringLiteral("HORARIOS"));
        // Surrounding quotes are the private-profile reader's to drop, and a text the encoder
        // cannot carry (lone surrogates, a line break) cannot come back unchanged.
        const bool comparavel = !esperado.isEmpty() && esperado == esperado.trimmed() && !esperado.startsWith(u'"')
                                && !esperado.startsWith(u'\'') && QString::fromUtf8(esperado.toUtf8()) == esperado
                                && !esperado.contains(u'\0');
        if (comparavel && lido != esperado.trimmed())
            std::abort();
    }
    return 0;
}
