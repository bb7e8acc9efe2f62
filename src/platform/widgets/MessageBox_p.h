#pragma once

// The message boxes behind the default UI services.

#include "platform/widgets/MessageBox.h"

#include <QString>

#include <functional>

class QWidget;

namespace zv::detail {

MessageResult execMessageBox(QWidget *parent, const MessageRequest &request);
void showNoticeBox(QWidget *parent, const MessageRequest &request);

} // namespace zv::detail
