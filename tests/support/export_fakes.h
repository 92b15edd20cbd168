/*
 * Implements in memory the preferences, prompts and attachment source that an export works with. A
 * test fills the public fields with the answers to give, runs the code under test, then reads the
 * lists that recorded what was asked. The preferences and prompts answer without waiting, while
 * the attachment source replies from timers, so a test that uses it must keep the event loop
 * running.
 */
#pragma once

#include "app/attachments/engine/export_attachment_source.h"
#include "app/attachments/engine/export_preferences.h"
#include "app/attachments/engine/export_prompts.h"

#include "api/async/completer.h"
#include "api/errors/core_error.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTimer>

namespace mervanta::test {

class FakeExportPreferences : public ExportPreferences {
public:
    bool exportAttachmentConfirmationRequired() const override { return required; }
    QCoro::Task<void> setExportAttachmentConfirmationRequired(bool value) override
    {
        required = value;
        // Writing the value already held still adds an entry, so a test can count the writes.
        stored << value;
        co_return;
    }
    QString exportLocation() const override { return location; }
    bool exportLocationChosen() const override { return locationChosen; }

    bool required = true;
    QString location;
    bool locationChosen = false;
    QList<bool> stored;
};

class FakeExportPrompts : public ExportPrompts {
public:
    QCoro::Task<bool> confirm(Confirmation confirmation) override
    {
        confirmations << confirmation;
        // The callback runs before the answer is returned and whatever confirmAnswer says, so it
        // can also come with a refusal.
        if (tickDontShowAgain) {
            confirmation.onDontShowAgain(false);
        }
        co_return confirmAnswer;
    }
    QCoro::Task<std::optional<QString>> pickDirectory() override
    {
        ++picks;
        // A copy: QCoro moves from an lvalue handed to co_return.
        co_return std::optional<QString>(pickAnswer);
    }

    bool confirmAnswer = true;
    bool tickDontShowAgain = false;
    std::optional<QString> pickAnswer;
    QList<Confirmation> confirmations;
    int picks = 0;
};

// Attachments by id, each exported the way its script says. Every answer
// arrives on a later turn of the event loop, as the core library's do.
class FakeAttachmentSource : public ExportAttachmentSource {
public:
    enum class Script { complete, errorItem, streamFailure, closeEarly, throwOnStart };

    void addReady(const QUuid& id, const QString& name, Script script = Script::complete)
    {
        Attachment::Stored stored{};
        stored.id = id;
        stored.metadata.name = name;
        states.insert(id, Attachment{stored});
        scripts.insert(id, script);
    }
    void addState(const QUuid& id, Attachment state) { states.insert(id, std::move(state)); }

    QCoro::Task<Attachment> currentState(QUuid id) override
    {
        auto completer = Completer<Attachment>::create();
        QTimer::singleShot(0, [this, completer, id] {
            // The look-up happens when the timer fires, so a state changed just after the call is
            // the one answered. The fake must live until then.
            if (states.contains(id)) {
                completer->complete(states.value(id));
            } else {
                completer->fail(std::make_exception_ptr(CoreError(QStringLiteral("no such attachment"))));
            }
        });
        Attachment state = co_await completer->wait();
        co_return state;
    }

    Stream<ExportProgress> exportTo(const Attachment::Stored& attachment, const QString& path) override
    {
        // An id added through addState() alone has no script; value() then gives the zero
        // enumerator, complete, so that one must stay first in the enum.
        const Script script = scripts.value(attachment.id);
        if (script == Script::throwOnStart) {
            // Since exportTo() is no coroutine, this reaches the caller at the call itself, before
            // a stream or journal entry exists.
            throw CoreError(QStringLiteral("attachment disposed"));
        }
        journal << QStringLiteral("start ") + path;
        auto state = StreamState<ExportProgress>::create();
        // Copied because the attachment is a reference that may be gone when the timer fires.
        const QString name = attachment.metadata.name;
        // Exports take longer than look-ups, so exports that run side by
        // side all start before the first one ends.
        QTimer::singleShot(20, [this, state, script, path, name] {
            journal << QStringLiteral("end ") + path;
            state->addItem(ExportProgress{ExportProgress::Progress{false, 1, 2}});
            switch (script) {
            case Script::complete: {
                QFile file(path);
                if (file.open(QIODevice::WriteOnly)) {
                    file.write("contents of " + name.toUtf8());
                }
                state->addItem(ExportProgress{ExportProgress::Progress{true, 2, 2}});
                state->close();
                break;
            }
            case Script::errorItem: {
                // The failure arrives as an ordinary item, after the 7 bytes of "partial" are left
                // at the path, and a normal close follows.
                QFile partial(path);
                if (partial.open(QIODevice::WriteOnly)) {
                    partial.write("partial");
                }
                state->addItem(ExportProgress{ExportProgress::Error{AttachmentReadError{"io", "disk full"}}});
                state->close();
                break;
            }
            case Script::streamFailure:
                state->addError(std::make_exception_ptr(CoreError(QStringLiteral("core went away"))));
                break;
            // The stream ends after the single item {false, 1, 2}, with neither a {true, 2, 2}
            // item nor an error. throwOnStart has already left above and is listed only to cover
            // the enum.
            case Script::closeEarly:
            case Script::throwOnStart:
                state->close();
                break;
            }
        });
        return Stream<ExportProgress>(state);
    }

    QHash<QUuid, Attachment> states;
    QHash<QUuid, Script> scripts;
    QStringList journal;
};

} // namespace mervanta::test
