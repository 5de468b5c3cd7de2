/*
 * Keeps one pointer per thread under a pthread key; when the key could not be made, storing fails
 * and reading gives null.
 */
#include "KoThreadEnd.h"

KoThreadEnd::KoThreadEnd(void (*cleanup)(void*)) noexcept : m_made(pthread_key_create(&m_key, cleanup) == 0) {}

KoThreadEnd::~KoThreadEnd()
{
    if (m_made)
        pthread_key_delete(m_key);
    m_made = false;
}

bool KoThreadEnd::arrange(void* object) noexcept
{
    return m_made && pthread_setspecific(m_key, object) == 0;
}

void* KoThreadEnd::current() const noexcept
{
    return m_made ? pthread_getspecific(m_key) : nullptr;
}
