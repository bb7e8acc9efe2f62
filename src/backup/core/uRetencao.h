#pragma once

#include <QString>
#include <QStringList>

// Keeps the newest N archives of the automatic backup in a folder. Only files named by the
// scheduled run's rule ("BKP" + "YYYYMMDD_HHNN" + ".FBK" or ".zip") are candidates; links,
// folders and files of another owner are never touched.
class TRetencao {
public:
    // The name (no folder) follows the scheduled run's naming rule.
    static bool NomeDoProduto(const QString &nome);
    // Removes the oldest matching archives of `pasta` beyond the newest `manter` (0 = keep all);
    // `preservar` (the run's own archive) is always kept. Returns the removed paths; what could
    // not be removed is added to `erros`.
    static QStringList Aplicar(const QString &pasta, int manter, const QString &preservar = QString(),
                               QStringList *erros = nullptr);
};
