#include "gui/WindowKeys.h"

#include <QKeyEvent>
#include <QTableView>

namespace {

// Keeps a widget from claiming the given keys: the shortcut map asks the
// focused widget first (ShortcutOverride) and a widget that claims a key
// gets it as typing. Unclaimed, the key goes to the window's shortcut.
class WindowKeysFilter final : public QObject {
public:
    WindowKeysFilter(QWidget* entry, QList<QKeySequence> keys)
        : QObject(entry), m_keys(std::move(keys))
    {
        entry->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        return m_keys.contains(pressed);
    }

private:
    QList<QKeySequence> m_keys;
};

} // namespace

void leaveKeysToWindow(QWidget* entry, const QList<QKeySequence>& keys)
{
    new WindowKeysFilter(entry, keys);
}

void tabLeavesGrid(QTableView* grid)
{
    grid->setTabKeyNavigation(false);
}
