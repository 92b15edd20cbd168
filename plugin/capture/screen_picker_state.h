#pragma once

// The screen picker's state: the screens and windows the user may share, in
// the order the source gave them, and the end of the pick. The pick ends
// exactly once: with the chosen row, with none on cancel, or with none when
// the picker goes away unanswered (its window closed by the user).

#include "plugin/capture/screencast_provider.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace lynthorn {

class ScreenPickerState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList titles READ titles CONSTANT)
    Q_PROPERTY(int screenCount READ screenCount CONSTANT)
    Q_PROPERTY(bool answered READ answered NOTIFY answeredChanged)

public:
    ScreenPickerState(std::vector<ScreenItem> items, std::shared_ptr<messaging::video::ScreenPickDone> done,
                      QObject* parent = nullptr);
    ~ScreenPickerState() override;

    // The rows' texts: the screens first ("Screen 1"…), then the windows'
    // titles.
    QStringList titles() const;
    // How many of the first rows are screens.
    int screenCount() const;
    bool answered() const { return m_done == nullptr; }

public slots:
    // Ends the pick with the row `index`; an index out of range is ignored.
    void choose(int index);
    // Ends the pick without a choice.
    void cancel();

signals:
    void answeredChanged();

private:
    void finish(std::optional<ScreenItem> chosen);

    const std::vector<ScreenItem> m_items;
    std::shared_ptr<messaging::video::ScreenPickDone> m_done;
};

} // namespace lynthorn
