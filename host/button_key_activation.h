#pragma once

#include <QObject>

class QQuickWindow;

// Enter and Return press the button that has the keyboard focus, as Space
// does. Qt Quick's buttons answer only Space (and Select) on this platform,
// where a desktop user expects either key to press the control in focus; a
// text field, or any other item, still gets the keys itself.
class ButtonKeyActivation : public QObject {
public:
    // Watches `window`'s keys for as long as both live.
    explicit ButtonKeyActivation(QQuickWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QQuickWindow* m_window;
};
