#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>

namespace mervanta {

// Carries the method calls of one engine's named channels between the
// application side and the host side of the same process. Each side of a
// channel has at most one handler; nothing outside the process reaches it.
class ChannelMessenger {
public:
    enum class Side { Application, Host };
    using Handler = std::function<QCoro::Task<QVariant>(const QString& method, const QVariant& arguments)>;

    // Installs (or, with an empty handler, removes) the handler of `side`.
    void setHandler(const QString& channel, Side side, Handler handler);
    bool hasHandler(const QString& channel, Side side) const;

    // Calls the handler that `to` installed on `channel`; fails with
    // MissingPluginError when there is none.
    QCoro::Task<QVariant> send(QString channel, Side to, QString method, QVariant arguments);

private:
    QHash<QString, Handler> m_handlers[2];
};

} // namespace mervanta
