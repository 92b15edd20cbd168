/*
 * Stores both values before the one signal, so listeners never see them mixed.
 */
#include "startup_status.h"

void StartupStatus::set(State state, const QString& detail)
{
    m_state = state;
    m_detail = detail;
    emit changed();
}
