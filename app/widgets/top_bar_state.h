#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class AppRouter;

// The state of one TopBar: its height rule, the connection line of pages
// without a contact, the chat status line of a chat, and the back step.
//
// Online states are named as the session names them: "online",
// "connecting", "offlineMode", "authFailure".
class TopBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::AppRouter* router READ router WRITE setRouter NOTIFY changed)
    // A call is in progress; the bar's slot is then 86 pixels high, else 56.
    Q_PROPERTY(bool inCall READ inCall WRITE setInCall NOTIFY changed)
    Q_PROPERTY(int slotHeight READ slotHeight NOTIFY changed)
    Q_PROPERTY(QString onlineState READ onlineState WRITE setOnlineState NOTIFY changed)
    // The catalogue key of the connection line: "" online, "connecting", or
    // "offline".
    Q_PROPERTY(QString connectionKey READ connectionKey NOTIFY changed)

public:
    static constexpr int barHeight = 56;
    static constexpr int callBannerHeight = 30;

    explicit TopBarState(QObject* parent = nullptr);

    AppRouter* router() const { return m_router; }
    void setRouter(AppRouter* router);
    bool inCall() const { return m_inCall; }
    void setInCall(bool inCall);
    int slotHeight() const { return slotHeightFor(m_inCall); }
    static int slotHeightFor(bool inCall) { return inCall ? barHeight + callBannerHeight : barHeight; }
    const QString& onlineState() const { return m_onlineState; }
    void setOnlineState(const QString& state);
    QString connectionKey() const;
    // The name of the session's online state given by its index (the
    // session's observable value); "online" for an unknown index.
    Q_INVOKABLE static QString onlineStateName(int index);

    // The chat status line while online: for a group `groupText` alone until
    // its member count is known (memberCount < 0), then `groupText` + " • " +
    // the count + " " + `membersText` in lower case; for a person `alias`.
    // Connecting and offline give their catalogue texts instead.
    Q_INVOKABLE QString statusLine(bool isGroup, int memberCount, const QString& alias, const QString& groupText,
                                   const QString& membersText, const QString& connectingText,
                                   const QString& offlineText) const;

    // The back button without a handler of the page: pops the top page of
    // the navigator on screen, or goes to "/splash" when nothing can be
    // popped. The lock page is never left this way.
    Q_INVOKABLE void goBack();

    // A copyable value of the information panel: puts `value` on the
    // clipboard as text and shows `sheetText` as a success result sheet.
    Q_INVOKABLE void copyValue(const QString& value, const QString& sheetText);

signals:
    void changed();

private:
    QPointer<AppRouter> m_router;
    bool m_inCall = false;
    QString m_onlineState = QStringLiteral("online");
};

} // namespace mervanta
