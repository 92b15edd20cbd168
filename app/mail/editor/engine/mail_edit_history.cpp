#include "app/mail/editor/engine/mail_edit_history.h"

namespace mervanta {

namespace mail_edit_history_detail {

// Moves every step of a stack (the newest last) through a change made
// elsewhere. The newest step applies to the document as it is now; each
// older step applies before the newer ones, so the change is carried down
// the stack through each step it passes.
void transformStack(QList<MailDelta>& stack, MailDelta remote)
{
    for (qsizetype i = stack.size() - 1; i >= 0; --i) {
        const MailDelta step = stack[i];
        stack[i] = remote.transform(step, true);
        remote = step.transform(remote, false);
        if (stack[i].ops().isEmpty())
            stack.removeAt(i);
    }
}

} // namespace mail_edit_history_detail

void MailEditHistory::record(const MailDelta& change, const MailDelta& inverse, std::int64_t nowMs)
{
    if (change.ops().isEmpty())
        return;
    m_redo.clear();
    if (m_lastRecordedMs && nowMs - *m_lastRecordedMs < mergeIntervalMs && !m_undo.isEmpty()) {
        // The newer edit is taken back first, then the older one.
        m_undo.last() = inverse.compose(m_undo.last());
    } else {
        m_undo.append(inverse);
        if (m_undo.size() > maxSteps)
            m_undo.removeFirst();
    }
    m_lastRecordedMs = nowMs;
}

void MailEditHistory::transform(const MailDelta& remote)
{
    mail_edit_history_detail::transformStack(m_undo, remote);
    mail_edit_history_detail::transformStack(m_redo, remote);
}

void MailEditHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
    m_lastRecordedMs.reset();
}

std::optional<MailDelta> MailEditHistory::takeUndo()
{
    if (m_undo.isEmpty())
        return std::nullopt;
    m_lastRecordedMs.reset();
    return m_undo.takeLast();
}

void MailEditHistory::pushRedo(const MailDelta& redo)
{
    if (!redo.ops().isEmpty())
        m_redo.append(redo);
}

std::optional<MailDelta> MailEditHistory::takeRedo()
{
    if (m_redo.isEmpty())
        return std::nullopt;
    m_lastRecordedMs.reset();
    return m_redo.takeLast();
}

void MailEditHistory::pushUndo(const MailDelta& undo)
{
    if (!undo.ops().isEmpty())
        m_undo.append(undo);
}

} // namespace mervanta
