#pragma once

#include "api/app/extract_logs_progress.h"
#include "api/async/stream.h"
#include "api/attachments/attachment.h"
#include "app/routing/app_router.h"
#include "app/settings/engine/problem_report.h"
#include "app/widgets/participant_list.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

class AppLocalizations;

// The problem report page: a category, a description and three ways of
// sending the report text with the core library's log extract. Every
// report gets a private staging folder of its own (mode 0700) for the
// extract, the text and the archive; the folder goes when the report ends,
// on every path, also when the page closed meanwhile, except that an
// extract handed to the attachment store stays until the store reports it
// completed or failed.
// - Share: "report.zip" (the text, then the extract) is copied into the
//   export folder and shown in the file manager.
// - E-mail: the extract alone is copied there and shown.
// - Contact: the picker chooses recipients; the extract is stored once as
//   an attachment, and each recipient gets it, then the report text.
class ReportState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::AppRouter* router MEMBER m_router NOTIFY routerChanged)
    Q_PROPERTY(int mode READ mode NOTIFY submissionChanged)
    Q_PROPERTY(double progress READ progress NOTIFY submissionChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY submissionChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY submissionChanged)
    Q_PROPERTY(QString category READ category NOTIFY categoryChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QStringList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(mervanta::ParticipantList* participants READ participants NOTIFY participantsChanged)

public:
    enum Mode { None = 0, Share = 1, Email = 2, Contact = 3 };
    Q_ENUM(Mode)

    // What the page needs from outside; tests put their own in place.
    struct Services {
        // Starts the core library's log extraction into a file.
        std::function<Stream<ExtractLogsProgress>(const QString& path)> extractLogs;
        // The user's aliases and the system facts of the report text.
        std::function<QCoro::Task<ProblemReportFacts>()> facts;
        // Copies the file into the folder the export questions give and
        // shows it in the file manager; nothing done when the user stopped.
        std::function<QCoro::Task<void>(QString path)> hand;
        // Opens the contact picker over the list: whether it changed when
        // confirmed, nothing when it was left.
        std::function<QCoro::Task<std::optional<bool>>(QPointer<AppRouter> router,
                                                      QPointer<ParticipantList> participants)>
            pickContacts;
        // Stores a file in the session's attachment store.
        std::function<Stream<Attachment>(const QString& path)> saveAttachment;
        // Sends the stored attachment, then the text, into the conversation
        // with `uid`; completes when both sends are done.
        std::function<QCoro::Task<void>(QString uid, AttachmentReady attachment, QString text)> sendToRecipient;
        // Shows the failure sheet.
        std::function<void(const QString& text)> showFailure;
        // The folder the per-report staging folders are made in.
        QString stagingRoot;
        // The catalogue of the texts; none: the page's engine's.
        std::shared_ptr<const AppLocalizations> localizations;
    };

    explicit ReportState(QObject* parent = nullptr);
    ReportState(Services services, QObject* parent = nullptr);
    ~ReportState() override;

    // The running program's services.
    static Services platformServices();

    // This platform's share sheet, as `Services::hand`: the export
    // questions (`askDestination`), then a copy of the file under a free
    // name in the folder they give, shown with `reveal`. Nothing is copied
    // or shown when the user stopped.
    using AskDestination = std::function<QCoro::Task<std::optional<ExportDestination>>()>;
    using Reveal = std::function<QCoro::Task<void>(QStringList paths)>;
    static std::function<QCoro::Task<void>(QString path)> exportAndReveal(AskDestination askDestination,
                                                                         Reveal reveal);

    int mode() const { return m_mode; }
    double progress() const { return m_progress; }
    bool busy() const { return m_mode != None; }
    QString percentText() const { return ProblemReport::percentText(m_progress); }
    QString category() const { return m_category; }
    QString description() const { return m_description; }
    void setDescription(const QString& text);
    // The category labels in display order, in the page's language.
    QStringList categories() const;
    ParticipantList* participants() const { return m_participants; }

    // A category row: chooses it, or clears it when it is the chosen one.
    Q_INVOKABLE void toggleCategory(const QString& label);
    Q_INVOKABLE void submitViaShare();
    Q_INVOKABLE void submitViaEmail();
    Q_INVOKABLE void submitViaContact();

    // Runs to the end of a submission (tests).
    QCoro::Task<void> runSubmission(Mode mode);

signals:
    void routerChanged();
    void submissionChanged();
    void categoryChanged();
    void descriptionChanged();
    void categoriesChanged();
    void participantsChanged();
    // The page goes to another location (also when it has no router).
    void wentTo(const QString& location);

private:
    class Staging;

    std::shared_ptr<const AppLocalizations> texts() const;
    void go(const QString& location);
    QString categoryOrOther() const;
    QString reportText(const QString& category) const;
    void setSubmission(Mode mode, double progress);
    void clearForm(bool clearSelection);
    QCoro::Task<QString> extractLogs(QString folder);
    QCoro::Task<void> shareFile(Mode mode);
    QCoro::Task<void> sendToContacts();

    Services m_services;
    QPointer<AppRouter> m_router;
    int m_mode = None;
    double m_progress = 0.0;
    QString m_category;
    QString m_description;
    QPointer<ParticipantList> m_participants;
};

} // namespace mervanta
