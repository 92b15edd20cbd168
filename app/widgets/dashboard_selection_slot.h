#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// What a list page in selection mode hands to the shell: the component that
// makes its selection bar (a DashboardSelectionBar). A new slot is made at
// every publication, so listeners see every change.
class DashboardSelectionSlot : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by DashboardSelection.show")
    Q_PROPERTY(QQmlComponent* builder READ builder CONSTANT)

public:
    explicit DashboardSelectionSlot(QQmlComponent* builder, QObject* parent = nullptr)
        : QObject(parent), m_builder(builder)
    {
    }

    QQmlComponent* builder() const { return m_builder; }

private:
    QPointer<QQmlComponent> m_builder;
};

} // namespace mervanta
