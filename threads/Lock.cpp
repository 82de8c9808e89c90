/*
 * Deletes the critical section before zeroing it, as deletion needs its contents.
 */
#include "threads/Lock.h"

#include <cstring>

CLock::~CLock() {
    DeleteCriticalSection(&m_section);
    std::memset(&m_section, 0, sizeof(m_section));
}
