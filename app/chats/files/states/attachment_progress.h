#pragma once

#include "api/async/stream_subscription.h"
#include "api/attachments/attachment.h"
#include "app/chats/files/engine/attachment_sources.h"

#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace mervanta {

class AppLocalizations;

// The transfer progress of one attachment, merged from the progress hub
// (thousandths) and the download and upload workers' reports (bytes done of
// a total, expected finish), with the texts and the ring the bubbles show.
// Every report is taken, also one that changes nothing; a hub value keeps
// the bytes and finish time of the last worker report. The latest fraction
// of every attachment is remembered for the process, so a tap knows whether
// a transfer has finished.
class AttachmentProgress : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString attachmentId READ attachmentId WRITE setAttachmentId NOTIFY attachmentIdChanged)
    // The attachment's size from its metadata.
    Q_PROPERTY(qreal total READ totalValue WRITE setTotalValue NOTIFY progressChanged)
    Q_PROPERTY(double fraction READ fraction NOTIFY progressChanged)
    // "00:42 left • 1.2 MB / 5.0 MB (24%)"; the multi-line form breaks the
    // line after the time left.
    Q_PROPERTY(QString text READ text NOTIFY progressChanged)
    Q_PROPERTY(QString multiLineText READ multiLineText NOTIFY progressChanged)

public:
    struct Snapshot {
        double fraction = 0;
        std::optional<qint64> bytes;
        std::optional<QDateTime> finish;
    };

    explicit AttachmentProgress(QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    QString attachmentId() const { return m_idText; }
    void setAttachmentId(const QString& id);
    qint64 total() const { return m_total; }
    void setTotal(qint64 total);
    qreal totalValue() const { return qreal(m_total); }
    void setTotalValue(qreal total) { setTotal(qint64(total)); }
    double fraction() const { return m_snapshot.fraction; }
    const Snapshot& snapshot() const { return m_snapshot; }
    QString text() const;
    QString multiLineText() const;

    // Listens to the sources for the current id (again after a change).
    void start(const AttachmentSources& sources);

    // A report: the fraction clamped to 0..1, absent bytes and finish time
    // taken from the previous snapshot.
    void report(double fraction, std::optional<qint64> bytes, std::optional<QDateTime> finish);

    // Whether the last fraction seen for the attachment is 1.
    static bool attachmentTransferFinished(const QUuid& id);
    // The progress text: the size alone once done; otherwise the bytes moved
    // of the total with the percentage, after the time left when a finish
    // time lies ahead of `now`.
    static QString progressText(const AppLocalizations& texts, qint64 total, const Snapshot& snapshot, bool multiLine,
                                const QDateTime& now);
    // The first step of a tap: the attachment's fresh state when it can be
    // opened; nothing when it is not stored, or when its running transfer
    // was paused or its paused transfer resumed by the tap (a transfer whose
    // last fraction is 1 is left alone).
    static QCoro::Task<std::optional<Attachment::Stored>> resolveAttachmentTap(AttachmentList attachments,
                                                                             Attachment::Stored attachment);

signals:
    void attachmentIdChanged();
    void progressChanged();

private:
    void workerState(const AttachmentWorkerState& state);

    QString m_idText;
    QUuid m_id;
    qint64 m_total = 0;
    Snapshot m_snapshot;
    bool m_completed = false;
    std::vector<StreamSubscription> m_subscriptions;
};

} // namespace mervanta
