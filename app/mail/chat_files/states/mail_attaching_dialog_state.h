#pragma once

// The dialog shown while chat files are copied into a new mail: which file
// is being attached (n of total) and a bar at n / total. The user cannot
// dismiss it; the flow that shows it closes it. Shown, it stands on the
// router's root page stack as a dialog, so a back step does not leave the
// page beneath while the files are copied.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class AppNavigator;
class AppRouter;

class MailAttachingDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the flow that mails chat files")
    // Files attached so far: the zero-based index of the file in progress.
    Q_PROPERTY(int progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(int total READ total CONSTANT)
    // The bar's value, progress / total.
    Q_PROPERTY(double fraction READ fraction NOTIFY progressChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)

public:
    explicit MailAttachingDialogState(int total, QObject* parent = nullptr);
    ~MailAttachingDialogState() override;

    int progress() const { return m_progress; }
    int total() const { return m_total; }
    double fraction() const { return m_total > 0 ? double(m_progress) / m_total : 0.0; }
    bool isOpen() const { return m_pageStack != nullptr && !m_closed; }

    void setProgress(int progress);

    // Shows the dialog over the router's root page stack and answers that
    // stack; none without a router (nothing is shown then). The view is made
    // in the window of the router's engine when it has one. Shown once.
    AppNavigator* show(AppRouter* router);
    // The page stack that holds the dialog, or none.
    AppNavigator* pageStack() const { return m_pageStack; }
    // Takes the dialog off its page stack once; nothing afterwards or when
    // it was never shown.
    void close();

signals:
    void progressChanged();
    void openChanged();

private:
    void makeView(AppRouter& router);
    // close() without the signal: false when there was nothing to close.
    bool takeOff();

    int m_total;
    int m_progress = 0;
    bool m_closed = false;
    QPointer<AppNavigator> m_pageStack;
    QPointer<QObject> m_view;
};

} // namespace mervanta
