// MailComposerState: keeping the view's editors and the compose link in
// step in both directions, and the paste hook.

#include "app/mail/composer/states/mail_composer_state.h"

#include "app/mail/engine/mail_delta.h"
#include "app/mail/engine/mail_html_reader.h"

#include <QScopedValueRollback>

#include <stdexcept>

namespace mervanta {

void MailComposerState::fieldsEdited()
{
    if (m_applying || !m_link)
        return;
    const QStringList to = mailAddressList(m_addresses[To]->text());
    const QStringList cc = mailAddressList(m_addresses[Cc]->text());
    const QStringList bcc = mailAddressList(m_addresses[Bcc]->text());
    if (m_topic == m_link->topic() && to == m_link->to() && cc == m_link->cc() && bcc == m_link->bcc())
        return;
    m_link->editFields(to, cc, bcc, m_topic, this);
}

void MailComposerState::bodyEdited(const QJsonArray& change, int length)
{
    if (m_applying || !m_link)
        return;
    m_link->editBody(change, length, this);
}

void MailComposerState::remoteEdited(const MailComposeEdit& edit)
{
    if (!m_link)
        return;
    // This composer's own edit comes back from the link; only a reset asks
    // it to converge again.
    if (edit.source == this && !edit.reset)
        return;
    QScopedValueRollback applying(m_applying, true);
    try {
        applyRemoteEdit(edit);
    } catch (...) {
        // The editor keeps what it had until the link sends its body again;
        // the request runs after this edit, never inside it.
        QPointer<MailComposeLink> link = m_link;
        QMetaObject::invokeMethod(
            this,
            [link] {
                if (link)
                    link->resync();
            },
            Qt::QueuedConnection);
    }
}

void MailComposerState::applyRemoteEdit(const MailComposeEdit& edit)
{
    if (edit.fields)
        applyLinkFields();
    if (edit.delta) {
        const std::optional<MailDelta> delta = MailDelta::fromJson(*edit.delta);
        if (!delta)
            throw std::invalid_argument("malformed remote delta");
        if (delta->baseLength() > m_editor->body().length())
            throw std::out_of_range("remote delta reaches past the document");
        m_editor->applyRemote(*delta);
        if (edit.length && *edit.length != m_editor->length())
            resetBody();
    }
    if (edit.reset)
        resetBody();
}

void MailComposerState::resetBody()
{
    const std::optional<MailDelta> target = MailDelta::fromJson(m_link->body());
    if (!target || !target->isDocument())
        throw std::invalid_argument("malformed body");
    // Only the difference goes in, so that the caret and the selection move
    // with the text around them.
    const MailDelta difference = m_editor->body().diff(*target);
    if (!difference.ops().isEmpty())
        m_editor->applyRemote(difference);
}

void MailComposerState::applyLinkFields()
{
    if (m_topic != m_link->topic()) {
        m_topic = m_link->topic();
        emit topicChanged();
    }
    m_addresses[To]->applyRemote(m_link->to().join(QStringLiteral(", ")));
    m_addresses[Cc]->applyRemote(m_link->cc().join(QStringLiteral(", ")));
    m_addresses[Bcc]->applyRemote(m_link->bcc().join(QStringLiteral(", ")));
    // A row that got addresses shows; a shown row stays shown.
    bool shownMore = false;
    for (const auto& [field, list] : {std::pair{Cc, &m_link->cc()}, std::pair{Bcc, &m_link->bcc()}}) {
        if (!list->isEmpty() && !m_shown[field]) {
            m_shown[field] = true;
            shownMore = true;
        }
    }
    if (shownMore)
        emit shownChanged();
}

QCoro::Task<bool> MailComposerState::paste()
{
    QPointer<MailComposerState> self(this);
    std::optional<MailImageRecord> image;
    try {
        image = clipboardImage ? clipboardImage() : std::nullopt;
    } catch (...) {
        image.reset();
    }
    if (image && m_link) {
        setInserting(true);
        std::optional<MailComposeError> result;
        bool failed = false;
        try {
            result = co_await insertImage(*image);
        } catch (...) {
            failed = true;
        }
        if (!self)
            co_return true;
        setInserting(false);
        // A rejected picture still counts as pasted: its error shows, and
        // a picture that went in clears an earlier one.
        if (!failed) {
            if (m_link)
                m_link->setError(result);
            co_return true;
        }
    }
    co_return self && pasteHtml();
}

bool MailComposerState::pasteHtml()
{
    try {
        const QString html = clipboardHtml ? clipboardHtml() : QString();
        if (html.isEmpty() || !m_link)
            return false;
        const std::optional<MailDelta> pasted = MailDelta::fromJson(mailPastedBody(html));
        if (!pasted || pasted->ops().isEmpty())
            return false;
        const auto [start, end] = mailClampedSelection(m_editor->length(),
                                                       std::min(m_editor->selectionStart(), m_editor->selectionEnd()),
                                                       std::max(m_editor->selectionStart(), m_editor->selectionEnd()));
        MailDelta change;
        change.retain(start);
        for (const MailDeltaOp& op : pasted->ops())
            change.push(op);
        change.remove(end - start);
        m_editor->applyLocal(change, start + pasted->length());
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace mervanta
