#pragma once

// A stand-in for the UI services: it records every message, error box, file chooser and print
// dialog a window asks for and answers from queues, so no modal dialog blocks a test. Installed
// for the lifetime of the object; the previous services come back on destruction.

#include "platform/widgets/UiServices.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace zv::test {

class UiServicesDouble {
public:
    struct Record {
        QList<MessageRequest> messages;
        QList<MessageRequest> notices;
        QStringList errors;
        QList<FileRequest> fileRequests;
        int printDialogs = 0;
        // Answers, first in first out; an empty queue answers Ok (Yes for a Yes/No question),
        // no file, and a refused print dialog.
        QList<MessageResult> answers;
        QList<QStringList> files;
        QList<bool> printAnswers;
    };

    UiServicesDouble() : m_record(std::make_shared<Record>())
    {
        m_previous = setUiServices(std::make_unique<Services>(m_record));
    }
    ~UiServicesDouble() { setUiServices(std::move(m_previous)); }
    UiServicesDouble(const UiServicesDouble &) = delete;
    UiServicesDouble &operator=(const UiServicesDouble &) = delete;

    Record &record() { return *m_record; }
    Record *operator->() { return m_record.get(); }

    // Texts of the messages shown so far, notices included.
    QStringList texts() const
    {
        QStringList t;
        for (const MessageRequest &m : m_record->messages)
            t << m.text;
        for (const MessageRequest &m : m_record->notices)
            t << m.text;
        return t;
    }

private:
    class Services : public UiServices {
    public:
        explicit Services(std::shared_ptr<Record> r) : m_r(std::move(r)) {}
        MessageResult message(QWidget *, const MessageRequest &request) override
        {
            m_r->messages << request;
            if (!m_r->answers.isEmpty())
                return m_r->answers.takeFirst();
            return request.buttons == MessageButtons::YesNo || request.buttons == MessageButtons::YesNoCancel
                       ? MessageResult::Yes
                       : MessageResult::Ok;
        }
        void notice(QWidget *, const MessageRequest &request) override { m_r->notices << request; }
        void errorBox(QWidget *, const QString &text) override { m_r->errors << text; }
        QStringList chooseFiles(QWidget *, const FileRequest &request) override
        {
            m_r->fileRequests << request;
            return m_r->files.isEmpty() ? QStringList() : m_r->files.takeFirst();
        }
        bool printDialog(QWidget *, QPrinter *) override
        {
            ++m_r->printDialogs;
            return !m_r->printAnswers.isEmpty() && m_r->printAnswers.takeFirst();
        }

    private:
        std::shared_ptr<Record> m_r;
    };

    std::shared_ptr<Record> m_record;
    std::unique_ptr<UiServices> m_previous;
};

} // namespace zv::test
