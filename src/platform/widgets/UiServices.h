#pragma once

#include "platform/widgets/MessageBox.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

namespace zv {

// What a file chooser asks. The filter is written in pairs "Text|*.a;*.b|Text|*.c".
struct FileRequest {
    enum Kind { Open, OpenMany, Save, Folder };
    Kind kind = Open;
    QString title;
    QString folder;
    QString filter;
    // Save: the name proposed in the folder. Folder: the text above the folder list.
    QString name;
    QString prompt;
};

// A line of text asked for: the dialog's caption, the text above the box and what the box starts
// with.
struct TextRequest {
    QString title;
    QString prompt;
    QString text;
};

// Everything a window asks the user through a modal dialog: messages, the error box, file
// choosers, a line of text and the print dialog. The programs use the default object; a test
// replaces it with one that records and answers, since a modal dialog would block the test.
class UiServices {
public:
    virtual ~UiServices();

    virtual MessageResult message(QWidget *parent, const MessageRequest &request);
    // A notice that does not wait for the user.
    virtual void notice(QWidget *parent, const MessageRequest &request);
    virtual void errorBox(QWidget *parent, const QString &text);
    // The chosen paths; empty when the user cancels. Open, Save and Folder give at most one.
    virtual QStringList chooseFiles(QWidget *parent, const FileRequest &request);
    // The text as confirmed; nothing when the user cancels.
    virtual std::optional<QString> askText(QWidget *parent, const TextRequest &request);
    // True when the user confirms printing on the printer as set up in the dialog. A page range
    // already set on the printer bounds the pages the dialog offers.
    virtual bool printDialog(QWidget *parent, QPrinter *printer);
    // Runs a dialog a window built itself (search, page settings); true when it was accepted.
    virtual bool runDialog(QDialog &dialog);
};

UiServices &uiServices();
// Replaces the object; nullptr restores the default. Returns the previous one.
std::unique_ptr<UiServices> setUiServices(std::unique_ptr<UiServices> services);

// "Text|*.a;*.b|..." pairs into Qt's "Text (*.a *.b);;..." list.
QString qtFileFilter(const QString &filter);

// The folder itself when it exists, else its nearest parent that does; empty when none does (a
// removed drive or share). Choosers start there rather than wherever the dialog falls back to.
QString existingFolder(const QString &folder);

} // namespace zv
