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

} // namespace mervanta

#include "moc_mail_address_controller.cpp"
