/*
 * Keeps one published selection bar for the whole process, together with the page that owns it and
 * its cancel callback. Both forms of show end in setSlot, which swaps the slot and tells
 * listeners. A cancel only runs the callback; the slot empties when that callback, or the page
 * itself, calls hide with the recorded owner.
 */
#include "app/widgets/dashboard_selection.h"

#include <QJSEngine>

namespace mervanta {

DashboardSelection& DashboardSelection::instance()
{
    static DashboardSelection selection;
    return selection;
}

DashboardSelection* DashboardSelection::create(QQmlEngine*, QJSEngine*)
{
    DashboardSelection* selection = &instance();
    // The instance is a function-local static, so a QML engine must never delete it.
    QJSEngine::setObjectOwnership(selection, QJSEngine::CppOwnership);
    return selection;
}

void DashboardSelection::show(QObject* owner, QQmlComponent* builder, std::function<void()> onCancel)
{
    m_owner = owner;
    m_onCancel = std::move(onCancel);
    setSlot(new DashboardSelectionSlot(builder, this));
}

void DashboardSelection::show(QObject* owner, QQmlComponent* builder, const QJSValue& onCancel)
{
    std::function<void()> callback;
    if (onCancel.isCallable()) {
        callback = [onCancel] {
            QJSValue function = onCancel;
            function.call();
        };
    }
    show(owner, builder, std::move(callback));
}

void DashboardSelection::hide(QObject* owner)
{
    // m_owner turns null when the owner is destroyed, so a null argument would otherwise match it.
    if (owner == nullptr || owner != m_owner.data())
        return;
    m_owner.clear();
    m_onCancel = nullptr;
    setSlot(nullptr);
}

void DashboardSelection::cancel()
{
    if (!m_onCancel)
        return;
    // The callback usually hides the selection, which clears m_onCancel.
    const std::function<void()> callback = m_onCancel;
    callback();
}

void DashboardSelection::setSlot(DashboardSelectionSlot* slot)
{
    DashboardSelectionSlot* previous = m_slot;
    m_slot = slot;
    emit slotChanged();
    // Deleted later because bindings and handlers may still be using the old slot while the signal
    // is delivered.
    if (previous)
        previous->deleteLater();
}

} // namespace mervanta

#include "moc_dashboard_selection.cpp"
