#include "backup/core/uEsperaTarefa.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>
#include <memory>

void ExecutarForaDaJanela(const std::function<void()> &tarefa, QEventLoop::ProcessEventsFlags eventos)
{
    std::exception_ptr falha;
    bool terminou = false;
    QEventLoop laco;
    std::unique_ptr<QThread> trabalho(QThread::create([&] {
        try {
            tarefa();
        } catch (...) {
            falha = std::current_exception();
        }
    }));
    // Queued behind every call the task sent: once it arrives, the calling thread has them all.
    QObject::connect(trabalho.get(), &QThread::finished, &laco, [&] {
        terminou = true;
        laco.quit();
    });
    trabalho->start();
    // An event loop refuses to start once the application has been told to quit; the task must
    // still be waited for, its calls answered.
    while (!terminou)
        if (laco.exec(eventos) < 0)
            QCoreApplication::processEvents(eventos | QEventLoop::WaitForMoreEvents);
    trabalho->wait();
    if (falha)
        std::rethrow_exception(falha);
}
