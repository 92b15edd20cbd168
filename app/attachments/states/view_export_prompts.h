#pragma once

#include "app/attachments/engine/export_prompts.h"

#include "api/async/completer.h"

#include <QHash>
#include <QObject>
#include <QUrl>

#include <memory>

class QJSEngine;
class QQmlEngine;

namespace mervanta {

// The export questions of one window, asked by its views: each question is
// a signal with a request id, answered through the matching invokable. A
// question that no view listens for is answered at once as a cancel, so an
// export never waits for a view that is not there.
class ViewExportPrompts : public QObject, public ExportPrompts {
    Q_OBJECT

public:
    explicit ViewExportPrompts(QObject* parent = nullptr);

    // The prompts of one engine, as QML's singleton "ExportPrompts".
    static ViewExportPrompts* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    QCoro::Task<bool> confirm(Confirmation confirmation) override;
    QCoro::Task<std::optional<QString>> pickDirectory() override;

    // The user's answer to a confirmation.
    Q_INVOKABLE void answerConfirmation(int requestId, bool confirmed);
    // The confirmation's don't-show-again box changed.
    Q_INVOKABLE void setDontShowAgain(int requestId, bool ticked);
    // The picked folder; an empty URL when the picker was cancelled.
    Q_INVOKABLE void answerFolder(int requestId, const QUrl& folder);

signals:
    void confirmationRequested(int requestId, const QString& title, const QString& message,
                               const QString& confirmLabel, const QString& cancelLabel,
                               const QString& dontShowAgainLabel);
    void folderRequested(int requestId);

private:
    struct PendingConfirmation {
        std::shared_ptr<Completer<bool>> answer;
        std::function<void(bool)> onDontShowAgain;
    };

    int m_lastId = 0;
    QHash<int, PendingConfirmation> m_confirmations;
    QHash<int, std::shared_ptr<Completer<std::optional<QString>>>> m_folders;
};

} // namespace mervanta
