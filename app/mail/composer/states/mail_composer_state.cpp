/*
 * Holds the working state of a composer view and ties it to one compose link at a time. setSession
 * loads the link's draft into the body editor, the address controllers and the topic, then the two
 * sides follow each other: edits go out through fieldsEdited and bodyEdited, and the link's edits
 * come in through remoteEdited. While m_applying is up, incoming content is not sent back.
 * Commands such as send and discard are passed to the link, and those that would disturb work in
 * progress are refused while busy() is true.
 */
#include "app/mail/composer/states/mail_composer_state.h"

#include "api/async/detached_task.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/engine/mail_format.h"
#include "app/mail/engine/mail_formatters.h"
#include "app/mail/engine/mail_recipient_picker.h"
#include "app/utils/formatters.h"
#include "app/widgets/engine_context.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopedValueRollback>

namespace mervanta {

MailComposerState::MailComposerState(QObject* parent)
    : QObject(parent)
    , m_editor(new MailEditorState(this))
{
    for (MailAddressController*& controller : m_addresses) {
        controller = new MailAddressController(this);
        connect(controller, &MailAddressController::textChanged, this, &MailComposerState::fieldsEdited);
    }
    // Both hooks are called by paste(), which asks for a picture first and turns to the HTML when
    // there is none or when inserting it threw.
    clipboardImage = [] { return mailClipboardImage(); };
    clipboardHtml = [] {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
        return data && data->hasHtml() ? data->html() : QString();
    };
    m_editor->pasteImage = [this] { return paste(); };
    connect(m_editor, &MailEditorState::edited, this, &MailComposerState::bodyEdited);
}

MailComposerState::~MailComposerState()
{
    // A session counts its views, so one that disappears must give its place back.
    detach();
}

void MailComposerState::detach()
{
    // The connections go first, so nothing the link emits during removeView reaches a composer
    // that is letting go of it. The list is emptied before the loop starts.
    for (const QMetaObject::Connection& connection : std::exchange(m_linkConnections, {}))
        disconnect(connection);
    if (m_link && m_isSession)
        static_cast<MailComposeSession*>(m_link.data())->removeView();
    m_link = nullptr;
    m_isSession = false;
}

void MailComposerState::setSession(MailComposeLink* link)
{
    // Setting the same link again must not reload the editors or count this view twice.
    if (m_link == link)
        return;
    detach();
    m_link = link;
    if (m_link) {
        m_isSession = qobject_cast<MailComposeSession*>(link) != nullptr;
        // A session that loses its window closes itself unless a view of
        // the main window still shows it.
        if (m_isSession)
            static_cast<MailComposeSession*>(link)->addView();
        m_linkConnections << connect(link, &MailComposeLink::changed, this, &MailComposerState::linkChanged);
        m_linkConnections << connect(link, &MailComposeLink::edited, this, &MailComposerState::remoteEdited);
        // The link takes its connections with it, so the list is just emptied. With m_isSession
        // down, canPopOut() turns false and a later detach() does not call removeView.
        m_linkConnections << connect(link, &QObject::destroyed, this, [this] {
            m_linkConnections.clear();
            m_isSession = false;
            emit linkChanged();
        });

        // The controllers start from the link's draft; nothing of this goes
        // back to the link.
        QScopedValueRollback applying(m_applying, true);
        m_editor->setFormat(link->format());
        m_editor->load(link->body());
        m_topic = link->topic();
        m_addresses[To]->setText(link->to().join(QStringLiteral(", ")));
        m_addresses[Cc]->setText(link->cc().join(QStringLiteral(", ")));
        m_addresses[Bcc]->setText(link->bcc().join(QStringLiteral(", ")));
        // A row that holds addresses opens even if the link does not ask for it. The flags are
        // assigned afresh, so a row opened for the previous link can close again.
        m_shown[Cc] = link->showCc() || !link->cc().isEmpty();
        m_shown[Bcc] = link->showBcc() || !link->bcc().isEmpty();
        m_focusTo = link->to().isEmpty();
    }
    // By now m_applying is down again, so an edit made in answer to these signals does reach the
    // link.
    emit sessionChanged();
    emit topicChanged();
    emit shownChanged();
    emit layoutChanged();
    emit linkChanged();
}

void MailComposerState::setLayout(MailComposeLayout layout)
{
    if (m_layout == layout)
        return;
    m_layout = layout;
    emit layoutChanged();
}

MailAddressController* MailComposerState::controller(int field) const
{
    // Relies on To being the lowest and Bcc the highest field value. pickFor takes the null for
    // any other number as nothing to do.
    return field >= To && field <= Bcc ? m_addresses[field] : nullptr;
}

void MailComposerState::setTopic(const QString& topic)
{
    if (m_topic == topic)
        return;
    m_topic = topic;
    emit topicChanged();
    // The topic has no controller whose signal would do this, so it is handed on here.
    // fieldsEdited sends it together with all address lists, and only if something differs from
    // the link.
    fieldsEdited();
}

QString MailComposerState::titleKey() const
{
    // Forward is asked first, so a link that reports both forward and reply is titled as a
    // forward.
    if (m_link && m_link->forward())
        return QStringLiteral("forward");
    if (m_link && m_link->reply())
        return QStringLiteral("reply");
    return QStringLiteral("mailNew");
}

bool MailComposerState::busy() const
{
    return inserting() || (m_link && m_link->busy());
}

bool MailComposerState::saved() const
{
    return m_link && m_link->saved();
}

QString MailComposerState::errorKey() const
{
    if (!m_link || !m_link->error())
        return {};
    return QString::fromLatin1(MailComposeErrorExtension::textKey(*m_link->error()));
}

QVariantList MailComposerState::attachments() const
{
    QVariantList rows;
    if (!m_link)
        return rows;
    for (const MailAttachment& attachment : m_link->attachments()) {
        rows.append(QVariantMap{{QStringLiteral("name"), mailShownAttachmentName(attachment.name)},
                                {QStringLiteral("sizeText"), formatFileSize(attachment.size)},
                                {QStringLiteral("image"), attachment.isImage()}});
    }
    return rows;
}

bool MailComposerState::canPopOut() const
{
    // Only a MailComposeSession can pop out, and not from a composer that already has the window
    // layout.
    return m_isSession && m_layout != Window;
}

QVariantMap MailComposerState::format() const
{
    return m_link ? mailFormatJson(m_link->format()).toVariantMap() : QVariantMap();
}

void MailComposerState::setDragOver(bool on)
{
    // While busy, dropFiles would refuse the files, so the view does not invite a drop either.
    on = on && !busy();
    if (m_dragOver == on)
        return;
    m_dragOver = on;
    emit dragOverChanged();
}

void MailComposerState::setEmojiOpen(bool open)
{
    if (m_emojiOpen == open)
        return;
    m_emojiOpen = open;
    emit emojiOpenChanged();
}

void MailComposerState::setInserting(bool on)
{
    // A count and not a flag, since insertions can overlap: two of them take it 0, 1, 2, 1, 0, and
    // busy() stays true until the second has ended. Each call with true needs exactly one with
    // false. The signal is sent because busy() depends on the count.
    m_inserting += on ? 1 : -1;
    emit linkChanged();
}

void MailComposerState::reveal(int field)
{
    // Only Cc and Bcc can be hidden, so a request for another field is ignored.
    if (field != Cc && field != Bcc)
        return;
    m_shown[field] = true;
    m_revealed = field;
    emit shownChanged();
}

void MailComposerState::send(const QString& noSubject)
{
    if (!m_link || busy())
        return;
    // Success and failure are shown by the link: the error line, the sent
    // notice, the composer closing.
    DetachedTask::start(m_link->send(noSubject));
}

void MailComposerState::discard()
{
    if (m_link && !busy())
        m_link->discard();
}

void MailComposerState::close()
{
    if (m_link)
        m_link->close();
}

void MailComposerState::popOut()
{
    if (m_link && canPopOut())
        m_link->popOut();
}

void MailComposerState::removeAttachment(int index)
{
    // The index comes from the view's rows, which the link's list may have outrun; one that no
    // longer fits is ignored.
    if (!m_link || busy() || index < 0 || index >= m_link->attachments().size())
        return;
    DetachedTask::start(m_link->removeAttachment(m_link->attachments().at(index)));
}

void MailComposerState::openAttachment(int index)
{
    if (!m_link || index < 0 || index >= m_link->attachments().size())
        return;
    m_link->openAttachment(m_link->attachments().at(index));
}

void MailComposerState::pickRecipients(int field, QQuickItem* view)
{
    QQmlEngine* engine = qmlEngine(this);
    EngineContext* context = engine ? EngineContext::of(engine) : nullptr;
    // The picker is shared because the pick outlives this call. Without a view or an engine it
    // gets null for the window or the router.
    auto picker = std::make_shared<MailWindowPicker>(view ? view->window() : nullptr,
                                                     context ? context->router() : nullptr);
    DetachedTask::start(pickFor(field, std::move(picker)));
}

QCoro::Task<void> MailComposerState::pickFor(int field, std::shared_ptr<MailPickerContext> context)
{
    QPointer<MailComposerState> self(this);
    QPointer<MailComposeLink> link = m_link;
    MailAddressController* controller = this->controller(field);
    if (!link || !controller)
        co_return;
    // The present recipients are given to the picker, and its answer replaces the whole field, so
    // addresses missing from the answer are removed.
    const QStringList current = mailAddressList(controller->text());
    std::optional<QStringList> picked;
    try {
        picked = co_await link->pickRecipients(std::move(context), current);
    } catch (...) {
        picked.reset();
    }
    // A cancelled pick, or a composer gone meanwhile, leaves the field.
    if (!self || !picked || m_link != link)
        co_return;
    // Set as if typed: textChanged runs fieldsEdited, which carries the pick to the link. The
    // controller is a child of this composer, so the check of self above covers it too.
    controller->setText(picked->join(QStringLiteral(", ")));
}

} // namespace mervanta

#include "moc_mail_composer_state.cpp"
