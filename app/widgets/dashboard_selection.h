#pragma once

#include "app/widgets/dashboard_selection_slot.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace mervanta {

// The one slot through which a list page in selection mode hands its
// selection bar to the shell, which shows it over its navigation bar. One
// page owns the slot at a time; the shell cancels the selection on every tab
// switch. One instance for the process (QML's singleton
// "DashboardSelection").
//
// From QML, a list page entering or changing its selection:
//     DashboardSelection.show(page, selectionBarComponent, () => page.endSelection())
// and, leaving selection mode or being destroyed while it owns the slot:
//     DashboardSelection.hide(page)
class DashboardSelection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The current slot, or null when no selection is published.
    Q_PROPERTY(mervanta::DashboardSelectionSlot* slot READ slot NOTIFY slotChanged)
    Q_PROPERTY(bool published READ published NOTIFY slotChanged)

public:
    static DashboardSelection& instance();
    static DashboardSelection* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    DashboardSelectionSlot* slot() const { return m_slot; }
    bool published() const { return m_slot != nullptr; }
    QObject* owner() const { return m_owner; }

    // Records `owner` and `onCancel` and publishes a new slot with `builder`;
    // another owner's selection is replaced without its cancel being called.
    void show(QObject* owner, QQmlComponent* builder, std::function<void()> onCancel);
    Q_INVOKABLE void show(QObject* owner, QQmlComponent* builder, const QJSValue& onCancel);
    // Clears the slot when `owner` is the recorded owner; else nothing.
    Q_INVOKABLE void hide(QObject* owner);
    // Calls the recorded cancel callback, if any; nothing else.
    Q_INVOKABLE void cancel();

signals:
    void slotChanged();

private:
    DashboardSelection() = default;
    void setSlot(DashboardSelectionSlot* slot);

    QPointer<QObject> m_owner;
    std::function<void()> m_onCancel;
    QPointer<DashboardSelectionSlot> m_slot;
};

} // namespace mervanta
