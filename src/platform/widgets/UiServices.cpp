/*
 * Default services, each a thin call into a Qt standard dialog or the message box helpers, plus
 * one process-wide slot holding the object that windows reach through uiServices(). setUiServices
 * swaps that object, hands back the old one and never leaves the slot empty. File choosers first
 * pass their request through existingFolder and qtFileFilter, so the dialog opens in a folder that
 * exists and gets Qt's filter syntax.
 */
#include "platform/widgets/UiServices.h"

#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/MessageBox_p.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace zv {

namespace {

std::unique_ptr<UiServices> &slot()
{
    // A function-local static, so the default object is made on first use and lives until the
    // program exits.
    static std::unique_ptr<UiServices> s = std::make_unique<UiServices>();
    return s;
}

} // namespace

UiServices::~UiServices() = default;

MessageResult UiServices::message(QWidget *parent, const MessageRequest &request)
{
    return detail::execMessageBox(parent, request);
}

void UiServices::notice(QWidget *parent, const MessageRequest &request)
{
    detail::showNoticeBox(parent, request);
}

void UiServices::errorBox(QWidget *parent, const QString &text)
{
    // The caption is applicationTitle() and the only button is Ok; the result is dropped.
    message(parent, MessageRequest{text, applicationTitle(), MessageIcon::Error, MessageButtons::Ok});
}

QStringList UiServices::chooseFiles(QWidget *parent, const FileRequest &asked)
{
    // Works on a copy, so the caller's folder is not replaced by its nearest existing parent.
    FileRequest request = asked;
    request.folder = existingFolder(asked.folder);
    const QString filter = qtFileFilter(request.filter);
    switch (request.kind) {
    case FileRequest::Open: {
        const QString name = QFileDialog::getOpenFileName(parent, request.title, request.folder, filter);
        // A cancelled dialog gives an empty name, which becomes an empty list.
        return name.isEmpty() ? QStringList() : QStringList{name};
    }
    case FileRequest::OpenMany:
        return QFileDialog::getOpenFileNames(parent, request.title, request.folder, filter);
    case FileRequest::Save: {
        const QString start = request.name.isEmpty() ? request.folder : QDir(request.folder).filePath(request.name);
        const QString name = QFileDialog::getSaveFileName(parent, request.title, start, filter);
        return name.isEmpty() ? QStringList() : QStringList{name};
    }
    case FileRequest::Folder: {
        // A dialog object is built instead of calling the static getter, so the LookIn label can
        // show the prompt.
        QFileDialog dialog(parent, request.title, request.folder);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (!request.prompt.isEmpty())
            dialog.setLabelText(QFileDialog::LookIn, request.prompt);
        // A rejected dialog and an empty selection both count as a cancel; only the first selected
        // folder is returned.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return {dialog.selectedFiles().constFirst()};
    }
    }
    // Reached only for a kind value outside the enum.
    return {};
}

bool UiServices::printDialog(QWidget *parent, QPrinter *printer)
{
    QPrintDialog dialog(printer, parent);
    // Bounds are set only for a positive last page: toPage 5 offers pages 1 to 5.
    if (printer && printer->toPage() > 0)
        dialog.setMinMax(1, printer->toPage());
    return dialog.exec() == QDialog::Accepted;
}

std::optional<QString> UiServices::askText(QWidget *parent, const TextRequest &request)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, request.title, request.prompt, QLineEdit::Normal, request.text, &ok);
    // A false ok means the user cancelled, which stays distinct from confirming an empty text.
    if (!ok)
        return std::nullopt;
    return text;
}

bool UiServices::runDialog(QDialog &dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

UiServices &uiServices()
{
    return *slot();
}

std::unique_ptr<UiServices> setUiServices(std::unique_ptr<UiServices> services)
{
    // The old object is moved out first, so the caller gets it back while the slot takes the new
    // object or a fresh default one.
    std::unique_ptr<UiServices> previous = std::move(slot());
    slot() = services ? std::move(services) : std::make_unique<UiServices>();
    return previous;
}

QString existingFolder(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    // Made absolute and cleaned so that stepping up through parents ends at the root. For example,
    // "x/../y/z" from /home becomes /home/y/z, then /home/y, then /home.
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        // At the root the parent equals the path, so a path with no existing ancestor ends here
        // with an empty result.
        if (parent == path)
            return {};
        path = parent;
    }
    return path;
}

QString qtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Steps over label and pattern pairs, and a last label with no patterns is dropped.
    // "Text|*.a;*.b|All|*" yields "Text (*.a *.b);;All (*)". An empty filter gives an empty
    // string.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(u';', u' ');
        filters << parts.at(i) + QStringLiteral(" (") + patterns + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace zv
