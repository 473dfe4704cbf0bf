#pragma once

#include "document/Notice.h"
#include "document/Refusal.h"

#include <QFileInfo>
#include <QString>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

// Every message box, question, file dialog and password prompt of the program
// goes through this seam. The program uses QtDialogs; tests install a
// scripted implementation that records each call and answers as told.
class Dialogs {
public:
    // The box of a message: the core's kinds of notice, each with OK (Plain:
    // the application's title as caption and no icon).
    using Kind = Notice::Kind;
    enum class Answer { Yes, No, Closed };

    virtual ~Dialogs() = default;

    virtual void message(Kind kind, const QString& text) = 0;
    // The box that tells the notice.
    void tell(const Notice& notice) { message(notice.kind, notice.text); }
    // The box of a refused step's notice, when it has one; nothing for a step
    // that started or needs nothing said.
    void tellRefusal(const std::optional<Refusal>& refused)
    {
        if (refused && refused->notice)
            tell(*refused->notice);
    }
    // A warning box with Yes and No; Enter answers Yes, Escape No. Closed when
    // the box was closed by its close box, without an answer.
    virtual Answer question(const QString& text) = 0;
    // A file-save dialog; nullopt when cancelled. It does not ask before
    // replacing an existing file: the caller asks about the name it writes.
    virtual std::optional<QString> saveFileName(const QString& filter, const QString& offered) = 0;
    // The masked password prompt; nullopt when cancelled.
    virtual std::optional<QString> password(const QString& caption, const QString& prompt) = 0;
    // The print preview of the pages that paint() paints on the printer, from
    // which the user prints, on paper of another size or the other way round
    // too; paint() paints them again for each change and for the printing.
    virtual void printPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) = 0;
};

// A file that is written is replaced only when the user agrees; the question
// names that file, an extension added to the chosen name included.
inline bool mayReplaceFile(Dialogs& dialogs, const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return true;
    const QString question = QStringLiteral("Файлът \"%1\" вече съществува.\r\nДа бъде ли заменен?")
                                 .arg(QFileInfo(fileName).fileName());
    return dialogs.question(question) == Dialogs::Answer::Yes;
}

// The name of a file to write, asked as every save of the program asks it:
// the save dialog offering the last name, the name completed by `complete`
// (its extension added) and kept as the last one, and the question when that
// file exists. nullopt when the user cancels either.
inline std::optional<QString>
chooseFileToWrite(Dialogs& dialogs, const QString& filter, QString& lastName,
                  const std::function<QString(const QString&)>& complete)
{
    const std::optional<QString> chosen = dialogs.saveFileName(filter, lastName);
    if (!chosen)
        return std::nullopt;
    const QString fileName = complete(*chosen);
    lastName = fileName;
    if (!mayReplaceFile(dialogs, fileName))
        return std::nullopt;
    return fileName;
}
