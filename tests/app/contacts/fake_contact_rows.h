#pragma once

// Contact rows in memory for the dashboard's list: each watched row is
// answered at once (queued, as the core's streams are) and counted while its
// subscription is open.

#include "api/async/stream.h"
#include "app/contacts/models/contact_row_source.h"

#include <QList>

namespace mervanta::test {

class FakeContactRows : public ContactRowSource {
public:
    explicit FakeContactRows(QList<ContactSummary> rows) : m_rows(std::move(rows)) {}

    int64_t length() const override { return m_rows.size(); }
    StreamSubscription watch(int64_t index, std::function<void(ContactSummary)> onRow) override
    {
        auto state = StreamState<ContactSummary>::create();
        state->addItem(m_rows.at(index));
        ++watched;
        Stream<ContactSummary> stream(state);
        return stream.listen(std::move(onRow));
    }

    int watched = 0;

private:
    QList<ContactSummary> m_rows;
};

inline ContactSummary person(QString uid, QString display, std::optional<QString> nickname = std::nullopt,
                             QStringList aliases = {}, bool group = false)
{
    ContactSummary summary;
    summary.uid = std::move(uid);
    summary.display = std::move(display);
    summary.nickname = std::move(nickname);
    summary.aliases = std::move(aliases);
    summary.mainAlias = summary.aliases.value(0);
    summary.isGroup = group;
    return summary;
}

} // namespace mervanta::test
