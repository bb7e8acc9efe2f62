/*
 * Holds the process-wide title and error-text handler, and turns escaped exceptions into the
 * standard error box. It does this either around one call (guarded) or for every event Qt delivers
 * (GuardedApplication::notify).
 */
#include "platform/widgets/ErrorGuard.h"

#include "platform/core/Error.h"

#include "platform/widgets/MessageBox.h"
#include "platform/widgets/UiServices.h"

#include <QWidget>

namespace zv {

namespace {

ErrorTextHandler &textHandlerSlot()
{
    static ErrorTextHandler h;
    return h;
}

QString &titleSlot()
{
    static QString t;
    return t;
}

} // namespace

void setApplicationTitle(const QString &title)
{
    titleSlot() = title;
}

QString applicationTitle()
{
    // An empty title falls back to Qt's display name.
    return titleSlot().isEmpty() ? QApplication::applicationDisplayName() : titleSlot();
}

ErrorTextHandler setErrorTextHandler(ErrorTextHandler handler)
{
    // Swaps in the new handler and hands back the old one.
    return std::exchange(textHandlerSlot(), std::move(handler));
}

QString userErrorText(const std::exception_ptr &error)
{
    if (textHandlerSlot())
        return textHandlerSlot()(error);
    return errorMessage(error);
}

void showErrorBox(QWidget *parent, const QString &text)
{
    uiServices().errorBox(parent, text);
}

void guarded(QWidget *parent, const std::function<void()> &f)
{
    try {
        f();
    } catch (...) {
        showErrorBox(parent, userErrorText(std::current_exception()));
    }
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showErrorBox(activeWindow(), userErrorText(std::current_exception()));
        // The event counts as not handled. The box is parented to whichever window is active.
        return false;
    }
}

} // namespace zv
