#pragma once
// The main window as a user meets it: started in a fresh working directory
// with empty settings on a fixed "today", shown, its first period loaded.
#include "browse/Period.h"
#include "common/MonthNames.h"
#include "gui/TForm1.h"
#include "support/FaultLines.h"
#include "support/FixedToday.h"
#include "support/FrontDoor.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDir.h"
#include "support/WindowWidgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>
#include <memory>

class ShownWindow final {
public:
    // Today is `today`; the file of today's year holds `yearFile` (no file when
    // it is null). The boxes go to `dialogs`, or to the scripted ones.
    explicit ShownWindow(QDate today, const QByteArray& yearFile = {}, Dialogs* dialogs = nullptr)
        : m_today(today)
    {
        if (!yearFile.isNull())
            writeAllBytes(QString::number(today.year()) + QStringLiteral(".dat"), yearFile);
        writeEmptySettings();
        m_form = std::make_unique<TForm1>(dialogs ? *dialogs : scripted);
        m_widgets = std::make_unique<WindowWidgets>(*m_form);
        m_form->show();
        QApplication::setActiveWindow(m_form.get());
        const QString heading = periodHeading(today.month(), QString::number(today.year()));
        QTRY_COMPARE(child<QLabel>("Label2")->text(), heading);
    }
    ~ShownWindow()
    {
        m_widgets.reset();
        m_form.reset();
    }
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;

    TForm1& form() { return *m_form; }
    const WindowWidgets& widgets() const { return *m_widgets; }

    template <class T = QWidget> T* child(const QString& name) const
    {
        return frontdoor::child<T>(*m_form, name);
    }

    QTableView& grid() const { return *child<QTableView>(QStringLiteral("SGData")); }
    QString heading() const { return child<QLabel>(QStringLiteral("Label2"))->text(); }

    // Clicks the tree's node of that text (the year or a month) and waits for
    // the grid to list its period.
    void selectPeriod(const QString& nodeText)
    {
        auto* tree = child<QTreeWidget>(QStringLiteral("TVData"));
        const auto items = tree->findItems(nodeText, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!items.isEmpty());
        tree->scrollToItem(items.first());
        frontdoor::click(tree->viewport(), tree->visualItemRect(items.first()).center());
        const QString year = tree->topLevelItem(0)->text(0);
        QTRY_COMPARE(heading(), periodHeading(monthNumberOf(nodeText), year));
    }

    // Adds a fault through the detail panel, as a user types it, and saves it
    // into the open year (not yet into its file).
    void addFault(const QString& reportedDate, const QString& reportedTime)
    {
        frontdoor::click(child(QStringLiteral("Badd")));
        auto* date = child<QLineEdit>(QStringLiteral("ed_inDate"));
        date->selectAll();
        frontdoor::type(date, reportedDate);
        auto* time = child<QLineEdit>(QStringLiteral("ed_inHM"));
        time->setFocus();
        frontdoor::type(time, reportedTime);
        frontdoor::click(child(QStringLiteral("btn_save")));
        QVERIFY(child(QStringLiteral("panel_Detaili"))->isHidden());
    }

    // The unsaved-data marker as the user sees it.
    bool unsaved() const
    {
        return child(QStringLiteral("Label17"))->isVisible() &&
               !child(QStringLiteral("SEyear"))->isEnabled();
    }

    TestDir dir;
    ScriptedDialogs scripted;

private:
    FixedToday m_today;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<WindowWidgets> m_widgets;
};
