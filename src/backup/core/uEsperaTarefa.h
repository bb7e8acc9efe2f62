#pragma once

#include <QEventLoop>

#include <functional>

// Runs `tarefa` on a thread of its own while the calling thread goes on handling its events (the
// window, the notification-area icon, timers). Returns once it ended and every call it queued to
// the calling thread has been handled, also while the application is ending; raises what it
// raised.
void ExecutarForaDaJanela(const std::function<void()> &tarefa,
                          QEventLoop::ProcessEventsFlags eventos = QEventLoop::AllEvents);
