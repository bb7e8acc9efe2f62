#pragma once

// A stand-in for the UI services: it records every message, error box, file chooser, print
// dialog and window-built dialog a window asks for and answers from queues, so no modal dialog
// blocks a test. Installed for the lifetime of the object; the previous services come back on
// destruction.

#include "platform/widgets/UiServices.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zvtest {

class UiServicesDouble {
public:
    struct Record {
        QList<zv::MessageRequest> messages;
        QList<zv::MessageRequest> notices;
        QStringList errors;
        QList<zv::FileRequest> fileRequests;
        int printDialogs = 0;
        // Answers, first in first out; an empty queue answers Ok (unansweredQuestion for a
        // Yes/No question), no file, and a refused print dialog.
        QList<zv::MessageResult> answers;
        zv::MessageResult unansweredQuestion = zv::MessageResult::Yes;
        QList<QStringList> files;
        QList<bool> printAnswers;
        // Called with the printer before the print dialog is answered: a test points it at a file.
        std::function<void(QPrinter *)> onPrintDialog;
        // Dialogs a window built itself, by object name, and their answers: each sets the dialog's
        // fields and says whether it is accepted. An empty queue cancels.
        QStringList dialogs;
        QList<std::function<bool(QDialog &)>> dialogAnswers;
        // Lines of text asked for, and the answers: an empty queue, or nothing, cancels.
        QList<zv::TextRequest> textRequests;
        QList<std::optional<QString>> textAnswers;
        // Called as each message shows, before it is answered: the state behind the box.
        std::function<void(const zv::MessageRequest &)> onMessage;
    };

    UiServicesDouble() : m_record(std::make_shared<Record>())
    {
        m_previous = zv::setUiServices(std::make_unique<Services>(m_record));
    }
    ~UiServicesDouble() { zv::setUiServices(std::move(m_previous)); }
    UiServicesDouble(const UiServicesDouble &) = delete;
    UiServicesDouble &operator=(const UiServicesDouble &) = delete;

    Record &record() { return *m_record; }
    Record *operator->() { return m_record.get(); }

    // Texts of the messages shown so far, notices included.
    QStringList texts() const
    {
        QStringList t;
        for (const zv::MessageRequest &m : m_record->messages)
            t << m.text;
        for (const zv::MessageRequest &m : m_record->notices)
            t << m.text;
        return t;
    }

private:
    class Services : public zv::UiServices {
    public:
        explicit Services(std::shared_ptr<Record> r) : m_r(std::move(r)) {}
        zv::MessageResult message(QWidget *, const zv::MessageRequest &request) override
        {
            m_r->messages << request;
            if (m_r->onMessage)
                m_r->onMessage(request);
            if (!m_r->answers.isEmpty())
                return m_r->answers.takeFirst();
            const bool pergunta = request.buttons == zv::MessageButtons::YesNo ||
                                  request.buttons == zv::MessageButtons::YesNoCancel;
            return pergunta ? m_r->unansweredQuestion : zv::MessageResult::Ok;
        }
        void notice(QWidget *, const zv::MessageRequest &request) override { m_r->notices << request; }
        void errorBox(QWidget *, const QString &text) override { m_r->errors << text; }
        QStringList chooseFiles(QWidget *, const zv::FileRequest &request) override
        {
            m_r->fileRequests << request;
            return m_r->files.isEmpty() ? QStringList() : m_r->files.takeFirst();
        }
        std::optional<QString> askText(QWidget *, const zv::TextRequest &request) override
        {
            m_r->textRequests << request;
            return m_r->textAnswers.isEmpty() ? std::nullopt : m_r->textAnswers.takeFirst();
        }
        bool printDialog(QWidget *, QPrinter *printer) override
        {
            ++m_r->printDialogs;
            if (m_r->onPrintDialog)
                m_r->onPrintDialog(printer);
            return !m_r->printAnswers.isEmpty() && m_r->printAnswers.takeFirst();
        }
        bool runDialog(QDialog &dialog) override
        {
            m_r->dialogs << dialog.objectName();
            return !m_r->dialogAnswers.isEmpty() && m_r->dialogAnswers.takeFirst()(dialog);
        }

    private:
        std::shared_ptr<Record> m_r;
    };

    std::shared_ptr<Record> m_record;
    std::unique_ptr<zv::UiServices> m_previous;
};

} // namespace zvtest
