#pragma once

#include "gui/Dialogs.h"

#include <QList>
#include <QPrinter>
#include <QQueue>
#include <QString>
#include <functional>

// Dialogs for tests: each call is recorded and answered from a queue.
// An empty queue answers No to questions and Cancel to file and password prompts.
class ScriptedDialogs final : public Dialogs {
public:
    enum class Call { Message, Question, SaveFileName, Password, PrintPreview };
    struct Record {
        Call call;
        Kind kind; // for messages
        QString text;
    };

    QList<Record> calls;
    QQueue<Answer> answers;
    QQueue<std::optional<QString>> fileNames;
    QQueue<std::optional<QString>> passwords;
    QString lastOfferedFileName;
    QString lastFilter;
    // Where the print preview prints, as a PDF: nothing is printed when empty.
    QString printTo;
    // Runs inside a message box or question, as if the user acted while it was open.
    std::function<void()> whileOpen;

    void message(Kind kind, const QString& text) override
    {
        calls.append({Call::Message, kind, text});
        runWhileOpen();
    }
    Answer question(const QString& text) override
    {
        calls.append({Call::Question, Kind::Warning, text});
        runWhileOpen();
        return answers.isEmpty() ? Answer::No : answers.dequeue();
    }
    std::optional<QString> saveFileName(const QString& filter, const QString& offered) override
    {
        calls.append({Call::SaveFileName, Kind::Plain, offered});
        lastOfferedFileName = offered;
        lastFilter = filter;
        return fileNames.isEmpty() ? std::nullopt : fileNames.dequeue();
    }
    std::optional<QString> password(const QString& caption, const QString& prompt) override
    {
        calls.append({Call::Password, Kind::Plain, caption + QLatin1Char('|') + prompt});
        return passwords.isEmpty() ? std::nullopt : passwords.dequeue();
    }

    // Records the preview under the printer's document name and prints, as
    // the preview's print button does, when printTo names a file.
    void printPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override
    {
        calls.append({Call::PrintPreview, Kind::Plain, printer.docName()});
        if (printTo.isEmpty())
            return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printTo);
        paint(printer);
    }

    QStringList messages() const
    {
        QStringList texts;
        for (const Record& r : calls)
            if (r.call == Call::Message || r.call == Call::Question)
                texts.append(r.text);
        return texts;
    }
    void clear() { calls.clear(); }

private:
    void runWhileOpen()
    {
        if (whileOpen) {
            auto f = std::move(whileOpen);
            whileOpen = nullptr;
            f();
        }
    }
};
