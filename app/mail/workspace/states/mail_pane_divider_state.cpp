/*
 * Keeps a position and two limits and works out each reading from them on request through
 * mailPaneDividerValues, so no derived value can go stale. One signal serves all three inputs, as
 * the texts and step flags are computed from them together.
 */
#include "app/mail/workspace/states/mail_pane_divider_state.h"

#include "app/mail/workspace/engine/mail_workspace_layout.h"

namespace mervanta {

void MailPaneDividerState::setPosition(double position)
{
    // An equal value stops here, so a binding that writes the same number back raises no signal.
    // The limits are not applied: a position outside them is stored as given.
    if (position == m_position)
        return;
    m_position = position;
    emit changed();
}

void MailPaneDividerState::setMinimum(double minimum)
{
    if (minimum == m_minimum)
        return;
    m_minimum = minimum;
    emit changed();
}

void MailPaneDividerState::setMaximum(double maximum)
{
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    emit changed();
}

QString MailPaneDividerState::value() const
{
    return mailPaneDividerValues(m_position, m_minimum, m_maximum).value;
}

QString MailPaneDividerState::increased() const
{
    return mailPaneDividerValues(m_position, m_minimum, m_maximum).increased;
}

QString MailPaneDividerState::decreased() const
{
    return mailPaneDividerValues(m_position, m_minimum, m_maximum).decreased;
}

bool MailPaneDividerState::canIncrease() const
{
    return mailPaneDividerValues(m_position, m_minimum, m_maximum).canIncrease;
}

bool MailPaneDividerState::canDecrease() const
{
    return mailPaneDividerValues(m_position, m_minimum, m_maximum).canDecrease;
}

double MailPaneDividerState::step() const
{
    return mailPaneDividerStep;
}

} // namespace mervanta

#include "moc_mail_pane_divider_state.cpp"
