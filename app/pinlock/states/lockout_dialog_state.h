#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace mervanta {

class PinLockBackend;

// The lock time-out dialog: the seven choices in order (as catalogue keys,
// the names of the time-out options) with the stored one selected.
// Choosing stores its milliseconds and closes the dialog.
class LockoutDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList optionKeys READ optionKeys CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)

public:
    explicit LockoutDialogState(QObject* parent = nullptr);
    LockoutDialogState(PinLockBackend& backend, QObject* parent = nullptr);

    static QStringList optionKeys();
    int selectedIndex() const;

    Q_INVOKABLE void choose(int index);

signals:
    void selectedIndexChanged();
    // The choice was stored (or failed with `detail`); the dialog closes.
    void closed();
    void failed(const QString& detail);

private:
    QCoro::Task<void> chooseAsync(int index);

    PinLockBackend& m_backend;
    bool m_choosing = false;
};

} // namespace mervanta
