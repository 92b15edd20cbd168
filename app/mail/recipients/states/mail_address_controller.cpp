/*
 * Holds the text of one address field and a remote flag, and signals each only when its value
 * really changes.
 */
#include "app/mail/recipients/states/mail_address_controller.h"

namespace mervanta {

MailAddressController::MailAddressController(QObject* parent) : QObject(parent) {}

void MailAddressController::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
}

void MailAddressController::setRemote(bool remote)
{
    if (m_remote == remote)
        return;
    m_remote = remote;
    emit remoteChanged();
}

void MailAddressController::applyRemote(const QString& text)
{
    if (m_text == text)
        return;
    // Directly connected slots run inside setText, so the flag has to be up before it and down
    // after it.
    setRemote(true);
    setText(text);
    setRemote(false);
}

} // namespace mervanta

#include "moc_mail_address_controller.cpp"
