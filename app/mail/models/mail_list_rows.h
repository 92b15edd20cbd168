#pragma once

// The texts of the message list's rows and of the reading pane's sender
// lines, as plain functions of a conversation and the address directory:
// whom a row shows, the names on its first line, the one-line preview of a
// mail and how a sender is labelled.

#include "app/mail/engine/mail_models.h"

#include <QString>

#include <optional>

namespace mervanta {

class MailDirectory;

// The catalogue texts the rows use.
struct MailListTexts {
    QString you;
    QString undisclosed;
};

// The address of the person a row shows when the user sent a mail without
// any visible recipient.
inline constexpr const char* mailUndisclosedAddress = "undisclosed";

// Whom a conversation row shows: the latest mail's sender unless that is
// the user; else the first other participant; else the user named "You"
// when the user is among the latest mail's recipients, else "Undisclosed
// recipients".
MailPerson mailShownPerson(const MailConversation& row, const MailDirectory& directory, const MailListTexts& texts);
// The shown person's name, then every other participant's, joined by ", ";
// past mailShownAddressLimit names, ", …" ends the text.
QString mailRowNames(const MailConversation& row, const MailDirectory& directory, const MailListTexts& texts);
// How many characters of a mail's text its preview keeps: more than one
// line of the widest window shows (the views elide it to their width).
inline constexpr qsizetype mailPreviewLength = 1000;
// The plain text of a mail's cached content with every run of white space
// made one space, trimmed, its first mailPreviewLength characters; empty
// while the content is not cached.
QString mailPreviewText(const std::optional<MailContent>& content);
// A conversation row's third line: the preview, after "You: " when the user
// sent the latest mail.
QString mailRowPreview(const MailConversation& row, const QString& preview, const MailDirectory& directory,
                       const MailListTexts& texts);
// "You" for the user; else the person's name, followed by " <address>" with
// the contact's preferred address when that differs from the name.
QString mailSenderLabel(const QString& address, const MailDirectory& directory, const QString& you);

} // namespace mervanta
