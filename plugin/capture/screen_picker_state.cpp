/*
 * Holds the offered items and a single-use callback: choose, cancel and the destructor can each
 * end the pick, and an empty m_done marks it as ended, so the first of them wins.
 */
#include "plugin/capture/screen_picker_state.h"

#include <algorithm>

namespace lynthorn {

ScreenPickerState::ScreenPickerState(std::vector<ScreenItem> items,
                                     std::shared_ptr<messaging::video::ScreenPickDone> done, QObject* parent)
    : QObject(parent), m_items(std::move(items)), m_done(std::move(done))
{
}

ScreenPickerState::~ScreenPickerState()
{
    if (m_done)
        (*m_done)(std::nullopt);
}

QStringList ScreenPickerState::titles() const
{
    QStringList titles;
    for (const ScreenItem& item : m_items)
        titles.append(QString::fromStdString(item.title));
    return titles;
}

int ScreenPickerState::screenCount() const
{
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [](const ScreenItem& item) { return item.kind == ScreenItem::Kind::Screen; }));
}

void ScreenPickerState::choose(int index)
{
    // titles() keeps the order of m_items, so a row number is directly the item's index.
    if (index < 0 || size_t(index) >= m_items.size())
        return;
    finish(m_items[size_t(index)]);
}

void ScreenPickerState::cancel()
{
    finish(std::nullopt);
}

void ScreenPickerState::finish(std::optional<ScreenItem> chosen)
{
    if (!m_done)
        return;
    // m_done is emptied before the callback runs, so a nested choose or cancel returns early, and
    // answered() is already true when answeredChanged goes out.
    const std::shared_ptr<messaging::video::ScreenPickDone> done = std::exchange(m_done, nullptr);
    (*done)(std::move(chosen));
    emit answeredChanged();
}

} // namespace lynthorn

#include "moc_screen_picker_state.cpp"
