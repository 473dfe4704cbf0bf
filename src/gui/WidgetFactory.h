#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <initializer_list>

class QAbstractItemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QWidget;

// The one place where the window's and the panels' children are made and
// placed. The layout is fixed: every child stands where its rectangle says.

// The base font at another pixel size, bold or not.
QFont sizedFont(const QFont& base, int pixelSize, bool bold = false);

// A button that Enter and Return press while it has the focus, as Space does
// (outside a dialog a Qt button takes Space alone), with its tooltip if any.
QPushButton* newButton(QWidget* parent, const char* name, const QString& text,
                       const QString& tip = QString());
// The same, placed at its rectangle.
QPushButton* addButton(QWidget* parent, const char* name, const QString& text, QRect rect);
// A one-line entry with Qt's default length limit.
QLineEdit* addEdit(QWidget* parent, const char* name, QRect rect);
// A several-line entry: its vertical scroll bar always shown, Tab moves on.
QPlainTextEdit* addMemo(QWidget* parent, const char* name, QRect rect);
// A caption at the rectangle's corner, at least as large as the rectangle
// and large enough for its whole text in the font in use (an empty rectangle
// gives just the text's size).
QLabel* addLabel(QWidget* parent, const QString& text, QRect rect, const char* name = nullptr);
QGroupBox* addGroup(QWidget* parent, const char* name, const QString& title, QRect rect);

// The height of a row in every grid and table of the program.
constexpr int GridRowHeight = 18;
// A table view of the model without row numbers, its rows GridRowHeight
// high and not resizable.
QTableView* newTable(QWidget* parent, const char* name, QAbstractItemModel* model);

// Tab goes from each widget to the next, in the order given.
void chainTabOrder(std::initializer_list<QWidget*> widgets);
