#pragma once

#include <QFrame>

// A raised panel that floats over the window, hidden until shown, and that
// the user can drag by its own surface.
class FloatingPanel : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FloatingPanel)
public:
    FloatingPanel(QWidget* parent, const char* name, QRect rect);

    // Shows the panel in front of its siblings.
    void showInFront();
};
