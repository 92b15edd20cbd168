/*
 * Joins the two ends of a named channel through a shared Link with one handler per side. invoke
 * checks its argument, queues a delivery on the application's event loop and waits on a completer;
 * the delivery runs the other side's handler as a detached task, whose result or exception settles
 * that completer. The table of names holds links weakly, so the ends alone keep a channel alive.
 */
#include "app/platform/in_process_window_channels.h"

#include "api/async/completer.h"
#include "api/async/detached_task.h"
#include "app/platform/platform_error.h"

#include <QCoreApplication>
#include <QMetaType>

#include <array>

namespace mervanta {

// What the two ends of one channel share: each side's handler.
struct InProcessWindowChannels::Link {
    QString name;
    // Index 0 is the main window's side, 1 the pop-out window's. An empty handler means that
    // nobody answers there.
    std::array<WindowChannel::Handler, 2> handlers;
};

namespace window_channels_detail {

// The handler slot belongs to the side, not to the End object: ends made for the same name and
// side share it, setHandler replaces what is there, and destroying an end empties it.
class End final : public WindowChannel {
public:
    End(std::shared_ptr<InProcessWindowChannels::Link> link, int side) : m_link(std::move(link)), m_side(side) {}
    ~End() override { m_link->handlers[m_side] = {}; }

    QString name() const override { return m_link->name; }
    void setHandler(Handler handler) override { m_link->handlers[m_side] = std::move(handler); }

    QCoro::Task<QVariant> invoke(QString method, QVariant argument) override
    {
        if (!InProcessWindowChannels::carriable(argument))
            throw PlatformError(QStringLiteral("%1 on %2 carries a value of type %3, which no window channel carries")
                                    .arg(method, m_link->name, QString::fromLatin1(argument.typeName())));
        auto answer = Completer<QVariant>::create();
        // Delivered as an event: after what this end sent before, and never
        // inside the sender's own call.
        const std::weak_ptr<InProcessWindowChannels::Link> link = m_link;
        // Sides are 0 and 1, so this gives the other one: 1 - 0 = 1 and 1 - 1 = 0.
        const int to = 1 - m_side;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [link, to, method, argument, answer] { deliver(link, to, method, argument, answer); },
            Qt::QueuedConnection);
        co_return co_await answer->wait();
    }

private:
    // Static, with all it needs passed by value, because the End that sent the request may be gone
    // when the event runs.
    static void deliver(std::weak_ptr<InProcessWindowChannels::Link> weak, int to, QString method, QVariant argument,
                        std::shared_ptr<Completer<QVariant>> answer)
    {
        const std::shared_ptr<InProcessWindowChannels::Link> link = weak.lock();
        // A copy: the handler may replace itself while it runs.
        const Handler handler = link ? link->handlers[to] : Handler();
        // Also taken when both ends went before the event ran and the link could not be locked.
        // Failing the answer here keeps the sender from waiting forever.
        if (!handler) {
            answer->fail(std::make_exception_ptr(
                PlatformError(QStringLiteral("Nobody handles %1 on %2").arg(method, link ? link->name : QString()))));
            return;
        }
        // This coroutine captures nothing and takes its data as parameters, which are copied into
        // its frame. Captures would live in the lambda object, which is gone once deliver returns,
        // while the handler may still be waiting.
        auto run = [](Handler handler, QString method, QVariant argument,
                      std::shared_ptr<Completer<QVariant>> answer) -> QCoro::Task<void> {
            try {
                QVariant result = co_await handler(std::move(method), std::move(argument));
                // Thrown into the catch below, so an answer of a refused type reaches the sender
                // as a failure of its request.
                if (!InProcessWindowChannels::carriable(result))
                    throw PlatformError(QStringLiteral("The answer is of type %1, which no window channel carries")
                                            .arg(QString::fromLatin1(result.typeName())));
                answer->complete(std::move(result));
            } catch (...) {
                answer->fail(std::current_exception());
            }
        };
        // Runs until its first wait now; the answer comes when it ends.
        DetachedTask::start(run(handler, std::move(method), std::move(argument), std::move(answer)));
    }

    std::shared_ptr<InProcessWindowChannels::Link> m_link;
    int m_side;
};

} // namespace window_channels_detail

std::shared_ptr<WindowChannel> InProcessWindowChannels::mainEnd(const QString& name)
{
    return end(name, 0);
}

std::shared_ptr<WindowChannel> InProcessWindowChannels::windowEnd(const QString& name)
{
    return end(name, 1);
}

std::shared_ptr<WindowChannel> InProcessWindowChannels::end(const QString& name, int side)
{
    // An unknown name and one whose channel has died both give null here, and both get a fresh
    // link without handlers.
    std::shared_ptr<Link> link = m_links.value(name).lock();
    if (!link) {
        link = std::make_shared<Link>();
        link->name = name;
        // The local pointer keeps the new link alive, so the sweep below does not take its entry
        // for an expired one.
        m_links.insert(name, link);
        // Names of channels that have gone are forgotten as new ones come.
        for (auto it = m_links.begin(); it != m_links.end();) {
            if (it->expired())
                it = m_links.erase(it);
            else
                ++it;
        }
    }
    return std::make_shared<window_channels_detail::End>(std::move(link), side);
}

// Goes by the exact type id, so near relatives are refused: a double passes, a float or a
// QByteArray does not. Lists and maps are walked recursively, and one refused item refuses the
// whole, as with a list of 1 and a QUrl.
bool InProcessWindowChannels::carriable(const QVariant& value)
{
    switch (value.typeId()) {
    // An invalid QVariant has this type and travels as null.
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
        return true;
    // Can hold nothing but strings, so its items need no check.
    case QMetaType::QStringList:
        return true;
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        for (const QVariant& item : list) {
            if (!carriable(item))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!carriable(it.value()))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace mervanta
