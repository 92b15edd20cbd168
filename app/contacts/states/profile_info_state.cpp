/*
 * Holds the state behind a profile header's editable name and favourite mark, and turns user
 * actions into calls on the ProfileHeaderCommands given to setContact. The draft (m_text) and the
 * accepted name (m_savedName) are separate: typing changes only the draft, cancelling copies the
 * accepted name back over it. A nickname is accepted after its command has answered, a group name
 * without waiting for the outcome, which arrives later as a sheet. Waiting work runs in detached
 * coroutines that check a QPointer after the wait, because the header may be gone by then.
 */
#include "app/contacts/states/profile_info_state.h"

#include "api/async/detached_task.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace mervanta {

ProfileInfoState::ProfileInfoState(QObject* parent) : QObject(parent) {}

ProfileInfoState::~ProfileInfoState() = default;

void ProfileInfoState::setContact(bool isGroup, const QString& display, const std::optional<QString>& nickname,
                                  const QString& mainAlias, bool favorite,
                                  std::shared_ptr<ProfileHeaderCommands> commands)
{
    m_isGroup = isGroup;
    m_mainAlias = mainAlias;
    m_favorite = favorite;
    // A nickname that is present wins even when it is empty; only a missing one falls back to the
    // display name.
    m_savedName = nickname ? *nickname : display;
    m_text = m_savedName;
    m_commands = std::move(commands);
    emit contactChanged();
    emit favoriteChanged();
    emit nameChanged();
}

void ProfileInfoState::setInactive(bool inactive)
{
    if (inactive == m_inactive)
        return;
    m_inactive = inactive;
    emit contactChanged();
}

void ProfileInfoState::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit nameChanged();
}

void ProfileInfoState::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    emit editingChanged();
}

void ProfileInfoState::startEdit()
{
    if (canEdit())
        setEditing(true);
}

void ProfileInfoState::cancelEdit()
{
    setText(m_savedName);
    setEditing(false);
}

void ProfileInfoState::saveEdit()
{
    DetachedTask::start(save(m_text));
}

QCoro::Task<void> ProfileInfoState::save(QString text)
{
    // The draft came in by value, so typing during the wait cannot change what is sent and then
    // stored. Without commands or without a change, the save just closes the editor.
    QPointer<ProfileInfoState> self(this);
    if (text != m_savedName && m_commands) {
        const QString previous = m_savedName;
        if (m_isGroup) {
            renameGroup(text, previous);
        } else {
            // This copy keeps the commands alive if setContact replaces m_commands during the
            // wait.
            const std::shared_ptr<ProfileHeaderCommands> commands = m_commands;
            // A failure stays uncaught: the header keeps editing.
            co_await commands->setNickname(text);
            if (!self)
                co_return;
        }
        self->m_savedName = text;
        emit self->nameChanged();
    }
    if (self)
        self->setEditing(false);
}

void ProfileInfoState::renameGroup(const QString& name, const QString& previous)
{
    QPointer<ProfileInfoState> self(this);
    // Whatever the outcome but success, the old name comes back: the
    // header does not show a name the group does not have.
    const auto restore = [self, name, previous] {
        // The name is put back only while it is still the one this rename set. If "A" became "B"
        // and then "C", a late failure of "B" finds "C" and leaves it.
        if (!self || self->m_savedName != name)
            return;
        self->m_savedName = previous;
        // An edit in progress keeps its draft.
        if (!self->m_editing)
            self->m_text = previous;
        emit self->nameChanged();
    };
    // Shared by the item, error and end handlers so that one final outcome counts. For pending,
    // success, end, the sheets are processing and success, and the end handler then finds the flag
    // set. A stream that ends after pending alone counts as a failure.
    auto settled = std::make_shared<bool>(false);
    const auto fail = [self, restore, settled] {
        if (*settled)
            return;
        *settled = true;
        restore();
        if (self)
            emit self->sheet(SheetKind::failure, QStringLiteral("groupNameChangeError"));
    };
    try {
        m_rename = m_commands->renameGroup(name).listen(
            [self, fail, settled](GroupResult result) {
                if (*settled || !self)
                    return;
                if (result == GroupResult::success) {
                    *settled = true;
                    emit self->sheet(SheetKind::success, QStringLiteral("groupNameChangeSuccess"));
                } else if (result == GroupResult::pending) {
                    emit self->sheet(SheetKind::processing, QStringLiteral("groupMemberChangePending"));
                } else {
                    fail();
                }
            },
            [fail](std::exception_ptr) { fail(); }, [fail] { fail(); });
    } catch (...) {
        fail();
    }
}

void ProfileInfoState::toggleFavorite()
{
    DetachedTask::start(flipFavorite());
}

QCoro::Task<void> ProfileInfoState::flipFavorite()
{
    if (!m_commands)
        co_return;
    QPointer<ProfileInfoState> self(this);
    const std::shared_ptr<ProfileHeaderCommands> commands = m_commands;
    const bool wanted = !m_favorite;
    // The mark changes only after this wait, so a command that throws leaves it as it was.
    co_await commands->setFavorite(wanted);
    if (!self)
        co_return;
    self->m_favorite = wanted;
    emit self->favoriteChanged();
}

void ProfileInfoState::copyAliasFromField()
{
    if (m_editing)
        return;
    QGuiApplication::clipboard()->setText(m_mainAlias);
    emit copyRequested(m_mainAlias, true);
}

void ProfileInfoState::copyAliasFromIcon()
{
    QGuiApplication::clipboard()->setText(m_mainAlias);
    emit copyRequested(m_mainAlias, false);
}

} // namespace mervanta

#include "moc_profile_info_state.cpp"
