#pragma once

#include <QFrame>

class QPushButton;

// A raised panel that floats over the window, hidden until shown, and that
// the user can drag by its own surface. Its "Запази" and "Затвори" buttons
// say that they were clicked.
class FloatingPanel : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FloatingPanel)
public:
    FloatingPanel(QWidget* parent, const char* name, QRect rect);

    // Shows the panel in front of its siblings.
    void showInFront();

signals:
    void saveClicked();
    void closeClicked();

protected:
    // Tab and Shift+Tab go round the panel's own fields and buttons while the
    // keyboard is in it.
    bool focusNextPrevChild(bool next) override;

    struct Buttons {
        QPushButton* save;
        QPushButton* close;
    };
    // Places "Запази" and "Затвори" under the given names.
    Buttons addSaveAndClose(const char* saveName, QRect save, const char* closeName, QRect close);
};
