// The check that one parser is used by one thread at a time. Each use of a parser through its
// interface is a ZANParserUse for the time it lasts; a use from a second thread while another
// thread's lasts raises "Parser is in use by another thread" instead of reaching a tree the
// other thread changes. A use inside a use of the same parser on the same thread (a host
// callback that sets or evaluates the expression) is the outer one's.
//
// The thread that used a parser last owns it, and enters with plain stores and loads: it notes
// the parser in a record of its own (ZANUseRecord, written by that thread alone), then checks
// that it still owns the parser and that no other thread is inside. Any other thread enters
// with an atomic exchange on the parser, then, when another thread owns it, makes every thread
// run a full barrier (koFenceOtherThreads) before it reads the owner's record: either the
// owner's note is seen then, and the use raises, or the owner's check sees the exchange and
// backs out. The entering thread then owns the parser. Where the platform has no such barrier,
// or no record is left, threads do not own parsers and every use takes the exchange.
#pragma once

#include "tree/ZANTreeWalk.h"

#include <atomic>

// The parsers a thread has entered as their owner, one a slot (the first, the commonest use,
// is taken in line). One per running thread, from a process-wide pool; its token is the
// thread's while it runs.
struct alignas(64) ZANUseRecord {
    static constexpr int slotCount = 6;
    std::atomic<const void*> token{nullptr};
    std::atomic<const void*> parsers[slotCount] = {};

    bool holds(const void* parser) const
    {
        for (const std::atomic<const void*>& slot : parsers) {
            if (slot.load(std::memory_order_acquire) == parser)
                return true;
        }
        return false;
    }
};

// The calling thread's token: the address of one of its own variables, unique among the
// threads running.
inline const void* zanThreadToken()
{
    return &t_zanRaisingNode;
}

// What a parser keeps for the check: its owner's record and the thread that entered it by the
// exchange (or null).
struct ZANParserUseState {
    std::atomic<ZANUseRecord*> owner{nullptr};
    std::atomic<const void*> inside{nullptr};
};

class ZANParserUse {
public:
    // The commonest use, for work that raises nothing: the owner's, inside no other use of its
    // own. Answers the slot it took, for leave, or null when the use is another (then the work
    // is to be done under a ZANParserUse).
    static std::atomic<const void*>* enterOwned(ZANParserUseState& state)
    {
        ZANUseRecord* const record = state.owner.load(std::memory_order_relaxed);
        if (Q_LIKELY(record && record->token.load(std::memory_order_relaxed) == zanThreadToken()
                     && !record->parsers[0].load(std::memory_order_relaxed))) {
            record->parsers[0].store(&state, std::memory_order_release);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            // No thread inside first, then the same owner: a thread that entered by the
            // exchange and left meanwhile has made itself the owner before it left.
            if (Q_LIKELY(!state.inside.load(std::memory_order_acquire)
                         && state.owner.load(std::memory_order_relaxed) == record))
                return &record->parsers[0];
            record->parsers[0].store(nullptr, std::memory_order_release);
        }
        return nullptr;
    }
    static void leave(std::atomic<const void*>* slot) { slot->store(nullptr, std::memory_order_release); }
    // Leaves the slot enterOwned answered when it goes, also when the work raises.
    class Owned {
    public:
        explicit Owned(std::atomic<const void*>* slot) : m_slot(slot) {}
        ~Owned() { leave(m_slot); }
        Owned(const Owned&) = delete;
        Owned& operator=(const Owned&) = delete;

    private:
        std::atomic<const void*>* m_slot;
    };

    explicit ZANParserUse(ZANParserUseState& state) : m_state(state)
    {
        m_slot = enterOwned(state);
        if (Q_UNLIKELY(!m_slot))
            enter(zanThreadToken());
    }
    ~ZANParserUse()
    {
        if (m_slot)
            m_slot->store(nullptr, std::memory_order_release);
        else if (m_exchanged)
            m_state.inside.store(nullptr, std::memory_order_release);
    }
    ZANParserUse(const ZANParserUse&) = delete;
    ZANParserUse& operator=(const ZANParserUse&) = delete;

private:
    // Any other entry: the owner's inside other uses of its own, or another thread's.
    Q_NEVER_INLINE void enter(const void* self);
    // The entry of a thread that does not own the parser: answers whether it entered (false
    // for a use inside a use of its own); raises for another thread's use.
    static bool enterByExchange(ZANParserUseState& state, const void* self);

    ZANParserUseState& m_state;
    // The owner's slot this use took, or null; whether it entered by the exchange instead.
    std::atomic<const void*>* m_slot = nullptr;
    bool m_exchanged = false;
};
