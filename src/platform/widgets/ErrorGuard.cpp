#include "platform/widgets/ErrorGuard.h"

#include "platform/core/Error.h"

#include "platform/widgets/MessageBox.h"

#include <QWidget>

namespace zv {

namespace {

std::function<void(const QString &)> &handlerSlot()
{
    static std::function<void(const QString &)> h;
    return h;
}

} // namespace

void showErrorBox(QWidget *parent, const QString &text)
{
    if (handlerSlot()) {
        handlerSlot()(text);
        return;
    }
    showMessage(parent, text, QApplication::applicationDisplayName(), MessageIcon::Error);
}

void setErrorBoxHandler(std::function<void(const QString &)> handler)
{
    handlerSlot() = std::move(handler);
}

void guarded(QWidget *parent, const std::function<void()> &f)
{
    try {
        f();
    } catch (...) {
        showErrorBox(parent, errorMessage(std::current_exception()));
    }
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showErrorBox(activeWindow(), errorMessage(std::current_exception()));
        return false;
    }
}

} // namespace zv
