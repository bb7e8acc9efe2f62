/*
 * Prunes a folder's scheduled-run archives down to the newest N. Aplicar lists the folder and
 * keeps the names NomeDoProduto accepts that are regular files of the effective user. It sorts
 * them newest first by the stamp in their name and removes those beyond the count. The run's own
 * archive is never removed and takes one of the places.
 */
#include "backup/core/uRetencao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

bool TRetencao::NomeDoProduto(const QString &nome)
{
    // Compiled once. The pattern is anchored and ignores case, so ".fbk" and ".ZIP" match, but a
    // name with anything after the extension does not.
    static const QRegularExpression re(QStringLiteral("^BKP(\\d{8}_\\d{4})\\.(FBK|zip)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(nome).hasMatch();
}

QStringList TRetencao::Aplicar(const QString &pasta, int manter, const QString &preservar, QStringList *erros)
{
    QStringList removidos;
    if (manter <= 0 || pasta.isEmpty())
        return removidos;
    const QDir dir(pasta);
    // canonicalFilePath is empty for a missing file, and then no candidate counts as the run's
    // own.
    const QString proprio = preservar.isEmpty() ? QString() : QFileInfo(preservar).canonicalFilePath();

    struct Candidato {
        QString caminho;
        QString carimbo; // "YYYYMMDD_HHNN": sorts as the time it names
    };
    QList<Candidato> candidatos;
    const auto nomes = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &nome : nomes) {
        if (!NomeDoProduto(nome))
            continue;
        const QString caminho = dir.filePath(nome);
        // lstat: a link is never followed nor removed, another account's file is left alone.
        struct stat st {};
        // Candidates whose lstat fails are skipped as well.
        if (::lstat(QFile::encodeName(caminho).constData(), &st) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != ::geteuid())
            continue;
        // mid(3, 13) skips "BKP" and takes the 13-character stamp, eight digits, underscore and
        // four digits.
        candidatos.append({caminho, nome.mid(3, 13)});
    }
    std::sort(candidatos.begin(), candidatos.end(), [](const Candidato &a, const Candidato &b) {
        // Newest first. An .FBK and a .zip of the same minute are ordered by path, descending, so
        // the order does not change between runs.
        return a.carimbo != b.carimbo ? a.carimbo > b.carimbo : a.caminho > b.caminho;
    });
    const auto ehProprio = [&proprio](const Candidato &c) {
        return !proprio.isEmpty() && QFileInfo(c.caminho).canonicalFilePath() == proprio;
    };
    // The run's own archive takes the first place, whatever its name says.
    int mantidos = int(std::count_if(candidatos.cbegin(), candidatos.cend(), ehProprio));
    // The run's own archive is counted first. With manter 3 and the own file present, it is kept
    // along with only the two newest others.
    for (const Candidato &c : std::as_const(candidatos)) {
        if (ehProprio(c))
            continue;
        if (mantidos < manter) {
            ++mantidos;
            continue;
        }
        QFile f(c.caminho);
        // A failed removal is reported only when erros is given; the loop goes on with the next
        // file.
        if (f.remove())
            removidos.append(c.caminho);
        else if (erros)
            erros->append(QStringLiteral("Não foi possível excluir \"%1\": %2").arg(c.caminho, f.errorString()));
    }
    return removidos;
}
