/*
 * Lets QML ask mailSuggestionListHeight for the suggestion list's height, passing both numbers
 * through unchanged.
 */
#include "app/mail/recipients/states/mail_recipient_geometry.h"

#include "app/mail/recipients/engine/mail_recipient_layout.h"

namespace mervanta {

qreal MailRecipientGeometry::listHeight(qreal contentHeight, qreal available) const
{
    return mailSuggestionListHeight(contentHeight, available);
}

} // namespace mervanta

#include "moc_mail_recipient_geometry.cpp"
