#pragma once

#include <QKeySequence>
#include <QList>

class QTableView;
class QWidget;

// Keyboard rules that every window of the program follows, so that no
// control keeps the keyboard to itself.

// An entry would take some of the window's keys for its own editing (a line
// edit takes Ctrl+E for the end of the line): in `entry` these keys are left
// to the window's shortcuts.
void leaveKeysToWindow(QWidget* entry, const QList<QKeySequence>& keys);

// Tab and Shift+Tab move from the grid to the next and previous control, as
// from any other; the arrow keys move between its rows. Ctrl+Tab does nothing there.
void tabLeavesGrid(QTableView* grid);
