/*
 * Keeps m_reachable and emits reachableChanged only on a flip: three failures in a row after an
 * answer emit it once.
 */
#include "services/backend_link.h"

namespace brisqa {

void BackendLink::reportAnswered()
{
    if (!m_reachable) {
        m_reachable = true;
        emit reachableChanged(true);
    }
    emit answered();
}

void BackendLink::reportUnanswered()
{
    if (m_reachable) {
        m_reachable = false;
        emit reachableChanged(false);
    }
}

} // namespace brisqa
