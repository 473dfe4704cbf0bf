/*
 * Builds the child widgets of a fault detail panel at fixed pixel positions and returns them as a
 * struct of plain pointers. buildDetailPanel calls addGroup once for each side of the fault, adds
 * the widgets that sit directly on the panel and then links the tab order. Every widget gets a Qt
 * parent that deletes it, so the returned pointers must not be used after the panel is gone.
 * setMemoText is used apart from the building: it picks a memo's wrap mode from the text before
 * filling it.
 */
#include "edit/DetailPanel.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>

#include <algorithm>
#include <limits>

namespace {

// Rectangles are left, top, width and height in pixels, counted from the parent's corner. DateEdit
// to Memo lie inside a group box, so one set serves both groups; the others lie on the panel.
constexpr QRect GbIn{16, 10, 217, 167};
constexpr QRect GbOut{253, 10, 217, 167};
constexpr QRect DateEdit{10, 18, 79, 21};
constexpr QRect DateLabel{96, 22, 98, 13};
constexpr QRect TimeEdit{10, 42, 60, 21};
constexpr QRect TimeLabel{85, 46, 110, 13};
constexpr QRect MemoLabelIn{48, 70, 121, 13};
constexpr QRect MemoLabelOut{48, 70, 114, 13};
constexpr QRect Memo{8, 90, 202, 70};
constexpr QRect EdAtc{16, 192, 343, 21};
constexpr QRect Label15Rect{372, 185, 90, 13};
constexpr QRect Label16Rect{227, 224, 57, 13};
constexpr QRect MemoNote{17, 242, 455, 89};
constexpr QRect BtnSave{189, 343, 60, 20};
constexpr QRect BtnClose{261, 343, 60, 20};

QLabel* addLabel(QWidget* parent, const QString& text, QRect rect, const char* name = nullptr)
{
    auto* label = new QLabel(text, parent);
    // A label grows to show its whole caption when the font in use is wider
    // than the one the layout was drawn for.
    const QSize hint = label->sizeHint();
    // The rectangle is a minimum size: a hint of 70 by 15 turns Label16Rect's 57 by 13 into 70 by
    // 15, growing right and down from the same corner.
    label->setGeometry(rect.left(), rect.top(), std::max(rect.width(), hint.width()),
                       std::max(rect.height(), hint.height()));
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit* addEdit(QWidget* parent, const char* name, QRect rect)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(rect);
    // A QLineEdit otherwise cuts its text at 32767 characters, also when the program sets it.
    edit->setMaxLength(std::numeric_limits<int>::max()); // no length limit
    return edit;
}

QPlainTextEdit* addMemo(QWidget* parent, const char* name, QRect rect)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setGeometry(rect);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the memo instead of typing a tab character, so the tab order set below does not
    // end here.
    memo->setTabChangesFocus(true);
    return memo;
}

// Makes one side's group. The date, time and memo parameters are references to pointers, through
// which the caller's struct fields are filled.
QGroupBox* addGroup(QWidget* panel, const char* name, const QString& title, QRect rect,
                    QRect memoLabel, const QString& memoCaption, QLineEdit*& date, QLineEdit*& time,
                    QPlainTextEdit*& memo, const char* dateName, const char* timeName,
                    const char* memoName)
{
    auto* group = new QGroupBox(title, panel);
    group->setObjectName(QString::fromLatin1(name));
    group->setGeometry(rect);
    date = addEdit(group, dateName, DateEdit);
    addLabel(group, QStringLiteral("Дата  ( дд.мм.гггг )"), DateLabel);
    time = addEdit(group, timeName, TimeEdit);
    addLabel(group, QStringLiteral("Час, Минута  ( чч:мм )"), TimeLabel);
    addLabel(group, memoCaption, memoLabel);
    memo = addMemo(group, memoName, Memo);
    return group;
}

} // namespace

DetailPanelWidgets buildDetailPanel(QWidget* panel)
{
    DetailPanelWidgets w;
    w.gb_in = addGroup(panel, "gb_in", QStringLiteral("Завеждане на повредата"), GbIn, MemoLabelIn,
                       QStringLiteral("Описание на повредата"), w.ed_inDate, w.ed_inHM, w.memo_in,
                       "ed_inDate", "ed_inHM", "memo_in");
    w.gb_out = addGroup(panel, "gb_out", QStringLiteral("Отстраняване на повредата"), GbOut,
                        MemoLabelOut, QStringLiteral("Причина за повредата"), w.ed_outDate,
                        w.ed_outHM, w.memo_out, "ed_outDate", "ed_outHM", "memo_out");
    w.ed_atc = addEdit(panel, "ed_atc", EdAtc);
    w.Label15 = addLabel(panel, QStringLiteral("Отсрещна страна"), Label15Rect, "Label15");
    w.Label16 = addLabel(panel, QStringLiteral("Забележка"), Label16Rect, "Label16");
    w.memo_note = addMemo(panel, "memo_note", MemoNote);
    w.btn_save = new QPushButton(QStringLiteral("Запази"), panel);
    w.btn_save->setObjectName(QStringLiteral("btn_save"));
    w.btn_save->setGeometry(BtnSave);
    w.btn_close = new QPushButton(QStringLiteral("Затвори"), panel);
    w.btn_close->setObjectName(QStringLiteral("btn_close"));
    w.btn_close->setGeometry(BtnClose);

    // Each call places its second widget after its first, so the calls must follow the chain from
    // front to back. The chain visits ed_atc between the two groups; creation order would visit it
    // after both.
    QWidget::setTabOrder(w.ed_inDate, w.ed_inHM);
    QWidget::setTabOrder(w.ed_inHM, w.memo_in);
    QWidget::setTabOrder(w.memo_in, w.ed_atc);
    QWidget::setTabOrder(w.ed_atc, w.ed_outDate);
    QWidget::setTabOrder(w.ed_outDate, w.ed_outHM);
    QWidget::setTabOrder(w.ed_outHM, w.memo_out);
    QWidget::setTabOrder(w.memo_out, w.memo_note);
    QWidget::setTabOrder(w.memo_note, w.btn_save);
    QWidget::setTabOrder(w.btn_save, w.btn_close);
    return w;
}

namespace {

// Counts characters since the last space and stops at the first run over the limit. With a limit
// of 3, "abc de" gives false and "abcd" gives true at the d.
bool hasWordLongerThan(const QString& text, int limit)
{
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > limit)
            return true;
    }
    return false;
}

} // namespace

void setMemoText(QPlainTextEdit* memo, const QString& text)
{
    // The mode is set before the text, so that a long run is never laid out at word boundaries. It
    // is chosen anew on each call: 1000 characters without a space keep word wrapping, 1001 do
    // not.
    memo->setWordWrapMode(hasWordLongerThan(text, LongestWordWrappedAtBoundary)
                              ? QTextOption::WrapAnywhere
                              : QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo->setPlainText(text);
}
