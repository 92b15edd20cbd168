/*
 * Holds what is typed on a PIN page and announces each real change once. The pad, the keyboard and
 * the clear control all go through setEntry(), so a derived state can follow entryChanged() alone.
 */
#include "app/pinlock/states/pin_entry_state.h"

namespace mervanta {

void PinEntryState::setEntry(const QString& text)
{
    if (text == m_entry)
        return;
    m_entry = text;
    emit entryChanged();
}

void PinEntryState::appendDigit(const QString& digit)
{
    const int limit = padLimit();
    // A negative limit means none. Keyboard text may already exceed the limit, hence >= and not
    // equality.
    if (limit >= 0 && m_entry.size() >= limit)
        return;
    setEntry(m_entry + digit);
}

void PinEntryState::backspace()
{
    if (!m_entry.isEmpty())
        setEntry(m_entry.chopped(1));
}

void PinEntryState::clear()
{
    setEntry({});
    setMessage({});
}

void PinEntryState::toggleHidden()
{
    m_hidden = !m_hidden;
    emit hiddenChanged();
}

void PinEntryState::setMessage(const QString& key, const QString& detail)
{
    if (key == m_messageKey && detail == m_messageDetail)
        return;
    m_messageKey = key;
    m_messageDetail = detail;
    emit messageChanged();
}

void PinEntryState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

} // namespace mervanta

#include "moc_pin_entry_state.cpp"
