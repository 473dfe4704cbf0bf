/*
 * Shows a task's progress in one box that is reused from task to task. begin() sets the text and
 * maximum and shows it, setText() and setValue() update it, and end() hides it and clears the text
 * and value for the next begin().
 */
#include "gui/ProgressBox.h"

#include "gui/WidgetFactory.h"

#include <QLabel>
#include <QProgressBar>

ProgressBox::ProgressBox(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("GBsave"));
    setGeometry(210, 72, 542, 44);
    setFlat(true);
    hide();
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("Gauge1"));
    m_gauge->setGeometry(15, 18, 100, 15);
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    m_gauge->setTextVisible(true);
    m_gauge->setFormat(QStringLiteral("%p%"));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("Label1"));
    m_text->move(144, 16);
    m_text->resize(390, 18);
    m_text->setFont(sizedFont(font(), 13, true));
}

void ProgressBox::begin(const QString& text, int maximum)
{
    m_text->setText(text);
    // The value is not reset here; end() has done that. A maximum of 0 turns the gauge into Qt's
    // busy indicator.
    m_gauge->setMaximum(maximum);
    show();
}

void ProgressBox::setText(const QString& text)
{
    m_text->setText(text);
}

void ProgressBox::setValue(int value)
{
    m_gauge->setValue(value);
}

int ProgressBox::maximum() const
{
    return m_gauge->maximum();
}

void ProgressBox::end()
{
    hide();
    m_text->clear();
    m_gauge->setValue(0);
}
