#pragma once

#include "app/l10n/localization_scope.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

namespace mervanta {

// The catalogue scope a view state reads its texts from. Views hand the
// engine's scope over (EngineContext.l10n); the state keeps it and hears of
// every change of its catalogue.
class FollowedLocalizationScope {
public:
    FollowedLocalizationScope() = default;
    FollowedLocalizationScope(const FollowedLocalizationScope&) = delete;
    FollowedLocalizationScope& operator=(const FollowedLocalizationScope&) = delete;
    ~FollowedLocalizationScope() { QObject::disconnect(m_connection); }

    LocalizationScope* get() const { return m_scope; }
    LocalizationScope* operator->() const { return m_scope; }
    explicit operator bool() const { return !m_scope.isNull(); }

    // Follows `scope` (none: no texts): `changed` runs in `context` at once
    // and after each change of its catalogue. False, doing nothing, when
    // `scope` is the one followed.
    bool follow(LocalizationScope* scope, QObject* context, std::function<void()> changed)
    {
        if (scope == m_scope)
            return false;
        QObject::disconnect(m_connection);
        m_scope = scope;
        if (m_scope)
            m_connection = QObject::connect(m_scope, &LocalizationScope::localizationsChanged, context, changed);
        changed();
        return true;
    }

private:
    QPointer<LocalizationScope> m_scope;
    QMetaObject::Connection m_connection;
};

} // namespace mervanta
