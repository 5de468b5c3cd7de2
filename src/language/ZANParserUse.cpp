#include "ZANParserUse.h"

#include "common/KoThreadEnd.h"
#include "common/KoThreadFence.h"

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

namespace {

// The records of the running threads; a thread beyond them enters every parser by the
// exchange. A record is never freed: a thread reading another's may find it taken over by a
// later thread, which cannot be inside the parser it looks for unless it entered it.
constexpr int recordCount = 4096;
ZANUseRecord g_records[recordCount];

// The calling thread's record, taken on its first need and given back at its end (found
// through the thread key: only a thread's first use of a parser after another thread's looks
// for it); null when none is left.
ZANUseRecord* threadRecord()
{
    static KoThreadEnd end([](void* record) {
        auto* own = static_cast<ZANUseRecord*>(record);
        for (std::atomic<const void*>& slot : own->parsers)
            slot.store(nullptr, std::memory_order_relaxed);
        own->token.store(nullptr, std::memory_order_release);
    });
    if (void* arranged = end.current())
        return static_cast<ZANUseRecord*>(arranged);
    const void* const self = zanThreadToken();
    for (ZANUseRecord& record : g_records) {
        const void* free = nullptr;
        if (record.token.load(std::memory_order_relaxed) == nullptr
            && record.token.compare_exchange_strong(free, self, std::memory_order_acquire)) {
            if (!end.arrange(&record)) {
                record.token.store(nullptr, std::memory_order_release);
                return nullptr;
            }
            return &record;
        }
    }
    return nullptr;
}

[[noreturn]] void raiseInUse()
{
    zanError(getVUNi18nStr("Parser is in use by another thread"));
}

} // namespace

void ZANParserUse::enter(const void* self)
{
    ZANUseRecord* const record = m_state.owner.load(std::memory_order_relaxed);
    if (record && record->token.load(std::memory_order_relaxed) == self) {
        if (record->holds(&m_state))
            return; // inside a use of this thread's
        for (std::atomic<const void*>& slot : record->parsers) {
            if (slot.load(std::memory_order_relaxed))
                continue;
            slot.store(&m_state, std::memory_order_release);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            if (!m_state.inside.load(std::memory_order_acquire)
                && m_state.owner.load(std::memory_order_relaxed) == record) {
                m_slot = &slot;
                return;
            }
            slot.store(nullptr, std::memory_order_release);
            break;
        }
    }
    m_exchanged = enterByExchange(m_state, self);
}

bool ZANParserUse::enterByExchange(ZANParserUseState& state, const void* self)
{
    const void* inside = nullptr;
    if (!state.inside.compare_exchange_strong(inside, self, std::memory_order_acquire, std::memory_order_acquire)) {
        if (inside == self)
            return false;
        raiseInUse();
    }
    ZANUseRecord* const owner = state.owner.load(std::memory_order_acquire);
    if (owner && owner->token.load(std::memory_order_relaxed) != self) {
        // The owner may be noting the parser meanwhile: after the barrier its note is seen
        // here, or its check sees this exchange.
        koFenceOtherThreads();
        if (owner->holds(&state)) {
            state.inside.store(nullptr, std::memory_order_release);
            raiseInUse();
        }
    }
    if (koCanFenceOtherThreads()) {
        if (ZANUseRecord* record = threadRecord())
            state.owner.store(record, std::memory_order_release);
    }
    return true;
}
