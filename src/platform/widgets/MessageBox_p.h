#pragma once

// The message boxes behind the default UI services, and the older single-purpose test seams
// (setMessageHandler, setErrorBoxHandler) that the default services still honour.

#include "platform/widgets/MessageBox.h"

#include <QString>

#include <functional>

class QWidget;

namespace zv::detail {

MessageResult execMessageBox(QWidget *parent, const MessageRequest &request);
void showNoticeBox(QWidget *parent, const MessageRequest &request);
MessageHandler &messageHandler();
std::function<void(const QString &)> &errorBoxHandler();

} // namespace zv::detail
