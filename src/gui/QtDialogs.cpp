#include "gui/QtDialogs.h"

#include "gui/PasswordQuery.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <utility>

namespace {

// The captions that the program's texts name (натиснете "Yes"), in whatever
// language Qt's own texts are.
void keepNamedCaptions(QMessageBox& box)
{
    static const std::pair<QMessageBox::StandardButton, const char*> Captions[] = {
        {QMessageBox::Yes, "&Yes"}, {QMessageBox::No, "&No"}, {QMessageBox::Ok, "OK"}};
    for (const auto& [which, caption] : Captions)
        if (QAbstractButton* button = box.button(which))
            button->setText(QString::fromLatin1(caption));
}

// A Yes/No box that tells an answer from a close. QMessageBox takes a close
// by the title bar's close box for a press of its escape button (No); here a
// box closed before any button was pressed is answered neither Yes nor No.
// Escape still presses No.
class QuestionBox final : public QMessageBox {
public:
    QuestionBox(const QString& text, QWidget* parent)
        : QMessageBox(QMessageBox::Warning, QApplication::applicationName(), text,
                      QMessageBox::Yes | QMessageBox::No, parent)
    {
        setEscapeButton(QMessageBox::No);
        setDefaultButton(QMessageBox::Yes);
        keepNamedCaptions(*this);
    }

    bool closedWithoutAnswer() const { return m_closedWithoutAnswer; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!clickedButton())
            m_closedWithoutAnswer = true;
        QMessageBox::closeEvent(event);
    }

private:
    bool m_closedWithoutAnswer = false;
};

} // namespace

void QtDialogs::message(Kind kind, const QString& text)
{
    QMessageBox box(m_parent ? m_parent : QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationName());
    switch (kind) {
    case Kind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Kind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Kind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    keepNamedCaptions(box);
    box.exec();
}

Dialogs::Answer QtDialogs::question(const QString& text)
{
    QuestionBox box(text, m_parent ? m_parent : QApplication::activeWindow());
    box.exec();
    if (box.closedWithoutAnswer())
        return Answer::Closed;
    if (box.clickedButton() == box.button(QMessageBox::Yes))
        return Answer::Yes;
    if (box.clickedButton() == box.button(QMessageBox::No))
        return Answer::No;
    return Answer::Closed;
}

std::optional<QString> QtDialogs::saveFileName(const QString& filter, const QString& offered)
{
    // No question about replacing here: the caller may add an extension, and
    // asks about the name it will write.
    const QString name = QFileDialog::getSaveFileName(m_parent, QString(), offered, filter, nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> QtDialogs::password(const QString& caption, const QString& prompt)
{
    QString value;
    if (!PasswordQuery(caption, prompt, true, value, m_parent))
        return std::nullopt;
    return value;
}

void QtDialogs::printPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint)
{
    QPrintPreviewDialog preview(&printer, m_parent);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    // Large enough for its whole tool bar, the print button at its end included.
    preview.resize(940, 700);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&paint](QPrinter* target) { paint(*target); });
    preview.exec();
}
