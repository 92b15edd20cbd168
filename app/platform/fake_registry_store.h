#pragma once

#include "app/platform/registry_store.h"

#include <QMap>
#include <QPair>

namespace mervanta {

// A registry in memory for tests. failWith makes every later call fail with
// that text until it is given an empty text.
class FakeRegistryStore : public RegistryStore {
public:
    void setText(const QString& subKey, const QString& name, const QString& data) override;
    void deleteValue(const QString& subKey, const QString& name) override;
    std::optional<QString> text(const QString& subKey, const QString& name) const override;

    void failWith(const QString& reason) { m_failure = reason; }
    // Number of values held.
    qsizetype size() const { return m_values.size(); }

private:
    void failIfArmed() const;

    QMap<QPair<QString, QString>, QString> m_values;
    QString m_failure;
};

} // namespace mervanta
