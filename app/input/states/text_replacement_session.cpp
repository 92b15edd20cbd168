/*
 * Connects typing to the replacement table held in a `Preferences` object, for storing a pair and
 * for looking one up. The overloads without preferences fetch the session's on every call and
 * forward to the others, which hold the logic.
 */
#include "app/input/states/text_replacement_session.h"

#include "api/async/detached_task.h"
#include "app/core/core_service.h"
#include "app/core/preferences.h"
#include "app/input/engine/text_replacement.h"

namespace mervanta {

namespace {

Preferences& sessionPreferences()
{
    return CoreService::instance().preferences();
}

} // namespace

void TextReplacementSession::record(const QString& typed, const QString& chosen)
{
    record(sessionPreferences(), typed, chosen);
}

void TextReplacementSession::record(Preferences& preferences, const QString& typed, const QString& chosen)
{
    // The task is detached, so the caller neither waits for it nor receives its result.
    DetachedTask::start(preferences.addTextReplacement(typed, chosen, false));
}

std::optional<QString> TextReplacementSession::replacementFor(const QString& word)
{
    return replacementFor(sessionPreferences(), word);
}

std::optional<QString> TextReplacementSession::replacementFor(const Preferences& preferences, const QString& word)
{
    // Checked on each lookup, so switching spell checking off takes effect at the next word.
    if (!preferences.getSpellCheck())
        return std::nullopt;
    return TextReplacement::replacementIn(preferences.textReplacements(), word);
}

} // namespace mervanta
