#pragma once

#include "platform/firebird/Attachment.h"
#include "platform/firebird/Client.h"
#include "support/TestServers.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

// A fresh product database holding the repository schema of the fixture script.
namespace bancoteste {

inline zv::fb::ConnectionParams parametros(const zvtest::FirebirdServer &fb, const QString &banco)
{
    return zv::fb::ConnectionParams{fb.serverText(), banco, fb.user, fb.password, QStringLiteral("WIN1252"), {}};
}

// Statements of an isql script: comments dropped, SET TERM honoured, COMMIT left to the caller.
inline QStringList comandos(const QString &script)
{
    QString texto = script;
    texto.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"), QRegularExpression::CaseInsensitiveOption);
    QStringList saida;
    QString terminador = QStringLiteral(";");
    while (true) {
        const qsizetype fim = texto.indexOf(terminador);
        if (fim < 0)
            break;
        const QString comando = texto.left(fim).trimmed();
        texto.remove(0, fim + terminador.size());
        const auto m = setTerm.match(comando);
        if (m.hasMatch())
            terminador = m.captured(1);
        else if (!comando.isEmpty() && comando.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) != 0)
            saida << comando;
    }
    return saida;
}

inline zv::fb::Attachment conectar(const zvtest::FirebirdServer &fb, const QString &banco)
{
    return zv::fb::Attachment::connect(zv::fb::Client::load(fb.clientLib), parametros(fb, banco));
}

// Creates the database in a folder of its own and runs the schema and then `linhas` on it.
inline QString criar(const zvtest::FirebirdServer &fb, const QString &nome, const QStringList &linhas = {})
{
    const QString banco = fb.makeFolder(nome) + QStringLiteral("/repositorio.fdb");
    QFile script(QStringLiteral(ZV_FIXTURES_DIR "/repositorio-relatorios.sql"));
    if (!script.open(QIODevice::ReadOnly))
        qFatal("fixture repositorio-relatorios.sql missing");
    zv::fb::Attachment a = zv::fb::Attachment::create(zv::fb::Client::load(fb.clientLib), parametros(fb, banco));
    for (const QString &comando : comandos(QString::fromUtf8(script.readAll())) + linhas)
        a.executeAndCommit(comando);
    a.detach();
    return banco;
}

} // namespace bancoteste
