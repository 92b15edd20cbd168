/*
 * Plays a window by logging calls as strings and flipping flags. waitUntilReadyToShow only stores
 * its step, which runs when the test calls becomeReady, so the test controls what happens in
 * between. requestClose acts for the user and therefore adds nothing to the log.
 */
#include "app/platform/fake_window_manager.h"

namespace mervanta {

QCoro::Task<void> FakeWindowManager::ensureInitialized()
{
    calls << QStringLiteral("ensureInitialized");
    co_return;
}

void FakeWindowManager::waitUntilReadyToShow(const Options& options, std::function<void()> ready)
{
    calls << QStringLiteral("waitUntilReadyToShow");
    lastOptions = options;
    m_ready = std::move(ready);
}

void FakeWindowManager::becomeReady()
{
    // The step is taken out before it runs, so it runs once, and a step that calls
    // waitUntilReadyToShow again does not have its new step wiped. With none stored, nothing
    // happens.
    if (auto ready = std::exchange(m_ready, {}))
        ready();
}

void FakeWindowManager::show()
{
    calls << QStringLiteral("show");
    m_visible = true;
}

void FakeWindowManager::hide()
{
    calls << QStringLiteral("hide");
    m_visible = false;
}

void FakeWindowManager::focus()
{
    calls << QStringLiteral("focus");
}

void FakeWindowManager::restore()
{
    calls << QStringLiteral("restore");
    m_minimized = false;
}

void FakeWindowManager::minimize()
{
    calls << QStringLiteral("minimize");
    m_minimized = true;
}

QCoro::Task<void> FakeWindowManager::setTitle(QString newTitle)
{
    calls << QStringLiteral("setTitle");
    title = newTitle;
    co_return;
}

QCoro::Task<void> FakeWindowManager::setPreventClose(bool prevent)
{
    calls << QStringLiteral("setPreventClose:%1").arg(prevent ? "true" : "false");
    m_preventClose = prevent;
    co_return;
}

void FakeWindowManager::requestClose()
{
    // A prevented close leaves the window visible and only reports the request.
    if (m_preventClose)
        emit closeRequested();
    else
        m_visible = false;
}

} // namespace mervanta

#include "moc_fake_window_manager.cpp"
