#pragma once

#include <QString>

// The database accounts the tool uses on its own (the products' fixed accounts and the log
// database's). Their passwords are a setting: "BackupContas.ini" beside the executable, section
// "Banco", key = user name, value = password, overrides the built-in defaults. Other sections hold
// other internal credentials. Values read here are never logged or shown.
class TContasInternas {
public:
    // The value of `chave` in `secao` of the accounts file (names without regard to case); an
    // absent or empty value gives `padrao`.
    static QString Valor(const QString &secao, const QString &chave, const QString &padrao);
    // Password of a built-in database user ("PIIROGJ1", "VAQYUX", "SYSDBA"); empty for others
    // unless the file names them.
    static QString SenhaBanco(const QString &usuario);

    // Folder that holds the accounts file; empty (the default) means the executable's folder.
    static void DefinirPasta(const QString &pasta);
    // Full path of the accounts file in use (found without regard to letter case).
    static QString Arquivo();
    // A warning, with the command that fixes it, when other local users may read or change the
    // accounts file (group or other permission bits, or another owner); empty when it is private
    // or absent.
    static QString AvisoPermissoes();
};
