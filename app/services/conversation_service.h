#pragma once

#include "app/services/service_core.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace mervanta {

// Commands over all conversations. Holds no state of its own.
class ConversationService {
public:
    explicit ConversationService(std::shared_ptr<ServiceCore> core);

    // Marks every conversation with unread items or missed calls read up
    // to its newest item, one after another; gives how many were marked.
    QCoro::Task<int> markAllRead();

private:
    std::shared_ptr<ServiceCore> m_core;
};

} // namespace mervanta
