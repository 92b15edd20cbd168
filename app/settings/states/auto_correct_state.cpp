/*
 * Shows the preferences' replacement table through a search text and passes the page's changes
 * back. Nothing is cached: entries filters and sorts the table anew on each read, and
 * entriesChanged, sent for a table change or a new query, tells the view to read again. Changes
 * run as detached tasks, so the page does not wait for them. Once the preferences are gone, reads
 * answer an empty list and no task is started.
 */
#include "app/settings/states/auto_correct_state.h"

#include "api/async/detached_task.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/core/preferences.h"

#include <QVariantMap>

#include <algorithm>
#include <exception>

namespace mervanta {

AutoCorrectState::AutoCorrectState(QObject* parent)
    : AutoCorrectState(CoreService::instance().preferences(), parent)
{
}

AutoCorrectState::AutoCorrectState(Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(&preferences)
    , m_log([](const QString& event) {
        // clearAll logs before it clears, so an exception let through here would stop the
        // clearing.
        try {
            LogService::instance().logEvent(event, LogCategory::settings, QString::fromLatin1(screenName));
        } catch (const std::exception&) {
            // The event log is best effort; the table still changes.
        }
    })
{
    // This connection is what refreshes the view after add, edit, remove and clearAll, none of
    // which emits anything itself.
    connect(&preferences, &Preferences::textReplacementsChanged, this, &AutoCorrectState::entriesChanged);
}

TextReplacementTable AutoCorrectState::filtered(const TextReplacementTable& table, const QString& query)
{
    // " OMW " becomes "omw", which finds the key "omw" and also a replacement such as "Omw!". Keys
    // are compared as they are stored.
    const QString needle = query.trimmed().toLower();
    TextReplacementTable shown;
    for (const auto& entry : table) {
        if (needle.isEmpty() || entry.first.contains(needle) || entry.second.toLower().contains(needle))
            shown.append(entry);
    }
    // QString's ordering compares UTF-16 code units.
    std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return shown;
}

void AutoCorrectState::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    emit entriesChanged();
}

QVariantList AutoCorrectState::entries() const
{
    QVariantList list;
    if (!m_preferences)
        return list;
    for (const auto& [key, replacement] : filtered(m_preferences->textReplacements(), m_query))
        list.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("replacement"), replacement}});
    return list;
}

bool AutoCorrectState::tableEmpty() const
{
    // Looks at the whole table and not at the filtered one, so a search without hits can be told
    // from a table without entries.
    return !m_preferences || m_preferences->textReplacements().isEmpty();
}

void AutoCorrectState::log(const char* event)
{
    if (m_log)
        m_log(QString::fromLatin1(event));
}

void AutoCorrectState::addDialogOpened()
{
    log("auto_correct_add_dialog_opened");
}

void AutoCorrectState::editDialogOpened()
{
    log("auto_correct_edit_dialog_opened");
}

void AutoCorrectState::add(const QString& original, const QString& replacement)
{
    if (m_preferences)
        DetachedTask::start(m_preferences->addTextReplacement(original, replacement, true));
}

void AutoCorrectState::edit(const QString& key, const QString& original, const QString& replacement)
{
    if (m_preferences)
        DetachedTask::start(m_preferences->editTextReplacement(key, original, replacement));
}

void AutoCorrectState::remove(const QString& key)
{
    if (m_preferences)
        DetachedTask::start(m_preferences->removeTextReplacement(key));
}

void AutoCorrectState::clearAll()
{
    log("auto_correct_cleared");
    if (m_preferences)
        DetachedTask::start(m_preferences->clearTextReplacements());
}

} // namespace mervanta

#include "moc_auto_correct_state.cpp"
