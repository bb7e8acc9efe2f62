/*
 * Test fixtures for mail delivery: a loopback SMTP server that takes one connection and refuses
 * everything except a greeting and a quit, and a reader for what a local mail sink stored. The
 * constructor opens the socket, learns the port the system chose and starts the serving thread.
 * The destructor shuts the socket down so that a still-waiting accept returns before the thread is
 * joined.
 */
#pragma once

#include "support/TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace zvtest {

// An SMTP server on loopback that greets and then refuses the sender with 554.
class TServidorRecusa final {
public:
    TServidorRecusa()
    {
        FSock = ::socket(AF_INET, SOCK_STREAM, 0);
        // Port zero, from value-initialisation, lets the system pick a free port, which
        // getsockname below reads back into FPorta.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FSock, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(FSock, 1);
        socklen_t n = sizeof a;
        ::getsockname(FSock, reinterpret_cast<sockaddr *>(&a), &n);
        FPorta = ntohs(a.sin_port);
        FThread = std::thread([this] { atender(); });
    }
    ~TServidorRecusa()
    {
        ::shutdown(FSock, SHUT_RDWR);
        ::close(FSock);
        FThread.join();
    }
    int Porta() const { return FPorta; }

private:
    // Serves a single connection and splits input on CRLF however it arrives in chunks. EHLO and
    // HELO get 250, QUIT gets 221 and ends the connection, and every other line gets 554.
    void atender()
    {
        const int c = ::accept(FSock, nullptr, nullptr);
        if (c < 0)
            return;
        const auto enviar = [c](const char *s) { (void)::send(c, s, strlen(s), MSG_NOSIGNAL); };
        enviar("220 recusa ESMTP\r\n");
        QByteArray buf;
        char bloco[512];
        for (;;) {
            const ssize_t n = ::recv(c, bloco, sizeof bloco, 0);
            if (n <= 0)
                break;
            buf.append(bloco, n);
            qsizetype fim;
            while ((fim = buf.indexOf("\r\n")) >= 0) {
                const QByteArray linha = buf.left(fim).toUpper();
                buf.remove(0, fim + 2);
                if (linha.startsWith("EHLO") || linha.startsWith("HELO"))
                    enviar("250 recusa\r\n");
                else if (linha.startsWith("QUIT")) {
                    enviar("221 tchau\r\n");
                    ::close(c);
                    return;
                } else
                    enviar("554 5.7.1 recusado\r\n");
            }
        }
        ::close(c);
    }

    int FSock = -1;
    int FPorta = 0;
    std::thread FThread;
};

// What the sink received: an mbox file, or the Maildir the sink keeps under that name.
inline QByteArray caixaPostal(const QString &caminho)
{
    // A plain file is read whole as mbox. Otherwise the files under new and cur are joined, each
    // followed by a newline, in the iterator's order.
    if (QFileInfo(caminho).isFile())
        return zvtest::readFile(caminho);
    QByteArray tudo;
    for (const char *sub : {"/new", "/cur"}) {
        QDirIterator it(caminho + QLatin1String(sub), QDir::Files);
        while (it.hasNext())
            tudo += zvtest::readFile(it.next()) + '\n';
    }
    return tudo;
}

} // namespace zvtest
