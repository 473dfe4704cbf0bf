#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QListWidget;
class QListWidgetItem;
class QWidget;

// Offers earlier entries as the user types into an entry or a memo: a list
// below the field of the entries that hold what is typed. Down and Up choose
// one, Enter takes it, Escape closes the list; a click takes an entry too.
// The field keeps the keyboard all along, and its keys are its own again
// while no list shows.
class WordOffer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WordOffer)
public:
    // What to offer for a typed text, in order.
    using Source = std::function<QStringList(const QString& typed)>;

    // field: a QLineEdit or a QPlainTextEdit. The list is a child of the
    // field's window, named after the field with "Words".
    WordOffer(QWidget* field, Source source);

    // Closes the list when it shows: true then, false when nothing was offered.
    bool dismiss();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString typed() const;
    void setTyped(const QString& text);
    void offer();
    void take(QListWidgetItem* item);
    void close();
    void choose(int step);
    int widestEntry() const;
    bool offering() const;

    QWidget* m_field;
    QListWidget* m_list;
    Source m_source;
    bool m_taking = false;
};
