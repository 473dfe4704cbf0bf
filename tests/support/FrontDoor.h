#pragma once
// Driving a window as a user does. Widgets are found by object name; mouse
// events go in through the window, as the window system hands them over, so
// that each lands on the widget under the point (a heading's viewport, not
// the heading) and a press grabs the mouse for its widget; windows are
// closed the way a window manager closes them.
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>

namespace frontdoor {

// The child of `window` with that object name; the test fails loudly without it.
template <class T = QWidget> T* child(const QWidget& window, const QString& name)
{
    T* found = window.findChild<T*>(name);
    if (!found)
        qFatal("no widget named %s", qPrintable(name));
    return found;
}

// A point of `widget` (its own coordinates) in its window's coordinates.
inline QPoint inWindow(const QWidget* widget, QPoint pos)
{
    return widget->mapTo(widget->window(), pos);
}

inline QWindow* windowOf(const QWidget* widget)
{
    QWindow* handle = widget->window()->windowHandle();
    if (!handle)
        qFatal("%s has no window: show it first", qPrintable(widget->objectName()));
    return handle;
}

// The widget that a real event at that point of `widget` lands on.
inline QWidget* widgetUnder(const QWidget* widget, QPoint pos)
{
    const QWidget* window = widget->window();
    QWidget* under = window->childAt(inWindow(widget, pos));
    return under ? under : const_cast<QWidget*>(window);
}

inline QPoint centreOf(const QWidget* widget)
{
    return widget->rect().center();
}

inline void press(const QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(windowOf(widget), button, {}, inWindow(widget, pos));
}

inline void release(const QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(windowOf(widget), button, {}, inWindow(widget, pos));
}

inline void moveTo(const QWidget* widget, QPoint pos)
{
    QTest::mouseMove(windowOf(widget), inWindow(widget, pos));
}

inline void click(const QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(windowOf(widget), button, {}, inWindow(widget, pos));
}

inline void click(const QWidget* widget, Qt::MouseButton button = Qt::LeftButton)
{
    click(widget, centreOf(widget), button);
}

// Two clicks in quick succession: the second press is a double click.
inline void doubleClick(const QWidget* widget, QPoint pos)
{
    QTest::mouseDClick(windowOf(widget), Qt::LeftButton, {}, inWindow(widget, pos));
}

// Types text into the widget with the focus, character by character
// (QTest::keyClicks takes Latin-1 only).
inline void type(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types a key where a typed key lands: to the widget with the keyboard focus.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

// Closes a top-level window as its close box does: the close goes through
// the platform window, where a window manager's close request arrives.
inline void closeByCloseBox(QWidget* window)
{
    windowOf(window)->close();
}

// --- the fault grid ---

// The point in the middle of a heading cell, in the heading's viewport.
inline QPoint headingPoint(const QTableView& grid, int column)
{
    const QHeaderView* heading = grid.horizontalHeader();
    return {heading->sectionViewportPosition(column) + heading->sectionSize(column) / 2,
            heading->height() / 2};
}

// The point in the middle of a cell of grid row `row` (1-based), in the viewport.
inline QPoint cellPoint(const QTableView& grid, int row, int column = 1)
{
    return grid.visualRect(grid.model()->index(row - 1, column)).center();
}

inline void clickHeading(const QTableView& grid, int column,
                         Qt::MouseButton button = Qt::LeftButton)
{
    click(grid.horizontalHeader()->viewport(), headingPoint(grid, column), button);
}

inline void clickRow(const QTableView& grid, int row)
{
    click(grid.viewport(), cellPoint(grid, row));
}

inline void doubleClickRow(const QTableView& grid, int row)
{
    doubleClick(grid.viewport(), cellPoint(grid, row));
}

// The grid's current row (1-based), 0 when none.
inline int currentRow(const QTableView& grid)
{
    const QModelIndex index = grid.currentIndex();
    return index.isValid() ? index.row() + 1 : 0;
}

// The texts a grid column shows in rows 1 to n, up to the first blank number cell.
inline QStringList shownColumn(const QTableView& grid, int column)
{
    QStringList cells;
    const QAbstractItemModel* model = grid.model();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, 0).data().toString().isEmpty())
            break;
        cells.append(model->index(r, column).data().toString());
    }
    return cells;
}

// --- modal boxes and dialogs ---

// Acts on each modal window of type T as soon as it is shown, from the event
// loop that the window runs: polls QApplication::activeModalWidget(). The
// action must close the window (answer it); polling ends with this object.
template <class T = QWidget> class ModalAction final {
public:
    explicit ModalAction(std::function<void(T*)> act) : m_act(std::move(act))
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible() || modal == m_last)
                return;
            m_last = modal;
            ++m_count;
            m_act(modal);
        });
        m_poll.start();
    }
    ModalAction(const ModalAction&) = delete;
    ModalAction& operator=(const ModalAction&) = delete;

    bool done() const { return m_count > 0; }
    int count() const { return m_count; }

private:
    std::function<void(T*)> m_act;
    QTimer m_poll;
    QPointer<T> m_last;
    int m_count = 0;
};

} // namespace frontdoor
