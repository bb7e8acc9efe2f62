#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace zv {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageResult { Ok, Cancel, Yes, No };

struct MessageRequest {
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
};

// Every message, notice and Yes/No question of the programs goes through here, so that tests can
// read and answer them (a modal box would block a test).
MessageResult showMessage(QWidget *parent, const MessageRequest &request);

inline MessageResult showMessage(QWidget *parent, const QString &text, const QString &caption,
                                 MessageIcon icon = MessageIcon::Information,
                                 MessageButtons buttons = MessageButtons::Ok)
{
    return showMessage(parent, MessageRequest{text, caption, icon, buttons});
}

// A notice that does not wait: the box shows while the caller goes on (the handler, when one is
// set, takes it like any message).
void showNotice(QWidget *parent, const MessageRequest &request);

// Yes/No question; true for Yes.
inline bool askYesNo(QWidget *parent, const QString &text, const QString &caption)
{
    return showMessage(parent, text, caption, MessageIcon::Question, MessageButtons::YesNo) == MessageResult::Yes;
}

} // namespace zv
