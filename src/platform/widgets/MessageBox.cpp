/*
 * Sends every message and notice through uiServices(), and provides in detail the default Qt boxes
 * behind them. execMessageBox builds a modal QMessageBox with the requested icon and buttons,
 * relabels Yes, No and Cancel in Portuguese, widens the box to fit its caption and maps the
 * clicked button back to a MessageResult. showNoticeBox opens a non-modal box that deletes itself
 * when closed, so the caller goes on at once. Both turn bare CRs in the text into newlines first.
 */
#include "platform/widgets/MessageBox.h"

#include "platform/widgets/MessageBox_p.h"
#include "platform/widgets/UiServices.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QSpacerItem>
#include <QMessageBox>

#include <utility>

namespace zv {

namespace {

QMessageBox::Icon toQt(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None: return QMessageBox::NoIcon;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    }
    // Reached only for a value outside the enum.
    return QMessageBox::NoIcon;
}

// Texts break lines with a bare CR, which Qt's boxes do not take as a line break.
QString boxText(QString text)
{
    // CRLF is replaced first, so each pair gives one newline rather than two; e.g. "a\r\nb\rc"
    // becomes "a\nb\nc".
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
}

} // namespace

namespace detail {

MessageResult execMessageBox(QWidget *parent, const MessageRequest &request)
{
    QMessageBox box(toQt(request.icon), request.caption, boxText(request.text), QMessageBox::NoButton, parent);
    switch (request.buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
        break;
    }
    // Only OkCancel and YesNoCancel have a Cancel button; for the others button() returns null and
    // nothing is renamed.
    if (QAbstractButton *cancel = box.button(QMessageBox::Cancel))
        cancel->setText(QStringLiteral("Cancelar"));
    // A short text makes a narrow box whose title bar cuts the caption: keep room for it (the
    // title bar's font is the desktop's; a bold face of ours with the bar's buttons is a fair guess).
    QFont titleFont = box.font();
    titleFont.setBold(true);
    // The extra 120 px leave room for the title bar's icon and buttons beside the caption.
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(request.caption) + 120;
    // The spacer has zero height and spans every column in a new bottom row, so it only sets the
    // box's minimum width; without a grid layout the box keeps its own width.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(),
                      0, 1, grid->columnCount());
    // Any other return code, Ok included, maps to MessageResult::Ok.
    switch (box.exec()) {
    case QMessageBox::Yes: return MessageResult::Yes;
    case QMessageBox::No: return MessageResult::No;
    case QMessageBox::Cancel: return MessageResult::Cancel;
    default: return MessageResult::Ok;
    }
}

void showNoticeBox(QWidget *parent, const MessageRequest &request)
{
    // Made on the heap because it outlives this call; WA_DeleteOnClose frees it when the user
    // closes it.
    auto *box = new QMessageBox(toQt(request.icon), request.caption, boxText(request.text), QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    box->raise();
}

} // namespace detail

MessageResult showMessage(QWidget *parent, const MessageRequest &request)
{
    return uiServices().message(parent, request);
}

void showNotice(QWidget *parent, const MessageRequest &request)
{
    uiServices().notice(parent, request);
}

} // namespace zv
