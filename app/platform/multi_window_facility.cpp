/*
 * Ensures that callers get a facility even when none is installed. With the fallback, listing
 * windows and setting handlers still work, and only creating a window or invoking a channel fails.
 * Those two throw inside coroutines, so the error appears when the task is awaited.
 */
#include "app/platform/multi_window_facility.h"

#include "app/platform/platform_error.h"

namespace mervanta {

namespace {

// The facility of a program that has not installed one: no window can be
// made, so none is ever open, and channels reach nobody.
class NoWindowChannel final : public WindowChannel {
public:
    explicit NoWindowChannel(QString name) : m_name(std::move(name)) {}
    QString name() const override { return m_name; }
    // Dropped, as no request can arrive on this channel.
    void setHandler(Handler) override {}
    QCoro::Task<QVariant> invoke(QString method, QVariant) override
    {
        throw PlatformError(QStringLiteral("No window handles %1 on %2").arg(method, m_name));
        // Never reached, but it makes the function a coroutine; without it the exception would
        // leave the call itself instead of the task.
        co_return QVariant();
    }

private:
    QString m_name;
};

class NoMultiWindowFacility final : public MultiWindowFacility {
public:
    QCoro::Task<QString> createWindow(QString, bool) override
    {
        throw PlatformError(QStringLiteral("Extra windows are not available"));
        co_return QString();
    }
    QCoro::Task<QStringList> windowIds() override { co_return QStringList(); }
    std::shared_ptr<WindowChannel> channel(const QString& name) override
    {
        return std::make_shared<NoWindowChannel>(name);
    }
    std::shared_ptr<WindowChannel> windowChannel(const QString& name) override
    {
        return std::make_shared<NoWindowChannel>(name);
    }
};

// Not owned: nothing here deletes it, so whoever installs a facility must install another or
// nullptr before destroying it.
MultiWindowFacility* g_multiWindowFacility = nullptr;

} // namespace

MultiWindowFacility& MultiWindowFacility::instance()
{
    if (g_multiWindowFacility)
        return *g_multiWindowFacility;
    // Without state, so one object serves all callers. A reference taken before install stays with
    // this fallback and does not switch to the installed facility.
    static NoMultiWindowFacility fallback;
    return fallback;
}

void MultiWindowFacility::install(MultiWindowFacility* facility)
{
    g_multiWindowFacility = facility;
}

} // namespace mervanta

#include "moc_multi_window_facility.cpp"
