#pragma once

#include "document/Notice.h"

#include <QObject>
#include <QString>

// What the user is shown of the work under way: a long step's progress box
// (its text, a gauge from 0 to maximum, its end) and the notices, in the
// order they are to be shown. The Workbench and the CentreDesk each have
// one, and the documents desk below them speaks through it too, so that a
// window listens to one object whatever runs.
class Announcer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Announcer)
public:
    using QObject::QObject;

    void begin(const QString& text, int maximum) { emit progressBegan(text, maximum); }
    void setValue(int value) { emit progressValue(value); }
    void setText(const QString& text) { emit progressText(text); }
    void end() { emit progressEnded(); }
    void tell(const Notice& notice) { emit told(notice); }

signals:
    void progressBegan(const QString& text, int maximum);
    void progressValue(int value);
    void progressText(const QString& text);
    void progressEnded();
    void told(const Notice& notice);
};
