#pragma once

// The undo and redo history of one mail editor. It holds only this
// editor's own edits: a change that arrives from another window (the same
// draft open twice) is not undoable here, and every remembered step is
// moved through it, so that undoing takes back exactly what this editor did
// and keeps what the other window wrote. Edits made in quick succession
// (typing) undo together.

#include "app/mail/engine/mail_delta.h"

#include <QList>

#include <cstdint>
#include <optional>

namespace mervanta {

class MailEditHistory {
public:
    // Edits closer together than this are one step.
    static constexpr std::int64_t mergeIntervalMs = 400;
    // The oldest steps are forgotten beyond this many.
    static constexpr qsizetype maxSteps = 100;

    // A local edit and the change that takes it back (its inverse against
    // the document before it), at `nowMs`. Forgets what could be redone.
    void record(const MailDelta& change, const MailDelta& inverse, std::int64_t nowMs);
    // A change made elsewhere: every step moves through it. A step whose
    // every effect the change removed is dropped.
    void transform(const MailDelta& remote);
    // Forgets everything (a new document was loaded).
    void clear();
    // The next step after this one never merges into it.
    void cutOff() { m_lastRecordedMs.reset(); }

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }

    // The change that undoes the last step, moved onto the redo side with
    // `redo` (the inverse of that change against the current document,
    // which the caller computes); none when there is nothing to undo.
    std::optional<MailDelta> takeUndo();
    void pushRedo(const MailDelta& redo);
    // The same the other way round.
    std::optional<MailDelta> takeRedo();
    void pushUndo(const MailDelta& undo);

private:
    QList<MailDelta> m_undo;
    QList<MailDelta> m_redo;
    std::optional<std::int64_t> m_lastRecordedMs;
};

} // namespace mervanta
