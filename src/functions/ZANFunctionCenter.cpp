#include "ZANFunctionCenter.h"
#include "ZANFunctionList.h"
#include "ZANRows.h"

#include "common/KoThreadLocal.h"
#include "values/ZANDataTypeCenter.h"

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

#include <algorithm>
#include <new>
#include <typeinfo>

namespace {

// The object's answer for Interface, held; null when it has none.
template <class Interface>
KoComPtr<Interface> interfaceOf(CZANFunctionBase* function)
{
    void* out = nullptr;
    function->QueryInterface(koIID<Interface>(), &out);
    return KoComPtr<Interface>(static_cast<Interface*>(out), true);
}


// Where a convertible candidate ranks: widening conversions before narrowing ones.
enum MatchRank { rankExact, rankWidening, rankNarrowing, rankNone };

// The framework's rules that look at nothing but the number of operands and their data types
// (through the engine's own data type center), so that their answers can be kept by types.
bool ruleMatchesByTypes(ZANRule rule)
{
    static const ZANRule rules[] = {
        zanMatchDeclared, zanMatchDeclaredNotNull, zanMatchAny, zanMatchAnything,
        zanMatchWide, zanMatchWideOrInteger, zanMatchExactFirst, zanMatchExact,
        zanMatchAnyNull, zanMatchItemInOwnList, zanMatchItemsOrLists,
    };
    return std::find(std::begin(rules), std::end(rules), rule) != std::end(rules);
}

// The overloads resolved lately on this thread: an overload set (the records filed under one
// key), the kind wanted and the operands' count and data types, with the overload chosen
// (null for none). Kept only for sets whose every record matches by types, and valid while
// nothing is registered or dropped anywhere (the epoch).
struct ResolvedEntry {
    const void* overloads;
    uint64_t epoch;
    uint64_t key;
    void* chosen;
};
constexpr int resolvedBits = 7;

// What binding learnt lately on this thread about an object a node held (chooseObj): the
// center's record of it, and the overload chosen for it by the operands' key (0 for none
// yet), valid while the epoch stands.
struct HeldEntry {
    const void* held;
    const void* center;
    uint64_t epoch;
    const void* record;
    uint64_t key;
    void* chosen;
};
constexpr int heldBits = 8;

// The answers findObj looked up lately on this thread for names of up to 19 characters (in
// the case they were asked in), each with its center and the kinds asked for (null for none
// found). Valid while nothing is registered or dropped anywhere (the epoch), which also ends
// the answers of a center that goes. 32 entries of 64 bytes.
struct FoundEntry {
    const void* center;
    const void* record;
    uint64_t epoch;
    unsigned char funcTypes;
    unsigned char size;
    char16_t name[19];
};
static_assert(sizeof(FoundEntry) == 64, "one cache line an entry");
constexpr int foundBits = 5;
constexpr int foundLongest = 19;

struct ResolvedTables {
    ResolvedEntry entries[1 << resolvedBits];
    HeldEntry held[1 << heldBits];
    FoundEntry found[1 << foundBits];
};

// The thread's kept answers, reached through one per-thread pointer (every binding of an
// operator or function looks here; the tables themselves, 18 KB, are far too large for the
// thread's own storage). Made on the thread's first look and freed at its end; null before,
// koThreadNone after the thread's end or when they could not be made, when nothing is kept.
KO_THREAD_POINTER(ResolvedTables, t_resolved) = nullptr;

Q_NEVER_INLINE ResolvedTables* openResolved()
{
    if (t_resolved == koThreadNone<ResolvedTables>())
        return nullptr;
    static KoThreadEnd end([](void* tables) {
        t_resolved = koThreadNone<ResolvedTables>();
        delete static_cast<ResolvedTables*>(tables);
    });
    ResolvedTables* made = end.make<ResolvedTables>();
    t_resolved = made ? made : koThreadNone<ResolvedTables>();
    return made;
}

ResolvedTables* resolvedTables()
{
    ResolvedTables* tables = t_resolved;
    if (koThreadUsable(tables))
        return tables;
    return openResolved();
}

// The slot of the thread's table of held objects for held, or null when the thread keeps none.
HeldEntry* heldSlot(const void* held)
{
    ResolvedTables* tables = resolvedTables();
    if (!tables)
        return nullptr;
    const uint64_t mixed = (reinterpret_cast<uintptr_t>(held) >> 3) * 0x9E3779B97F4A7C15ull;
    return &tables->held[mixed >> (64 - heldBits)];
}

// The operands' count and data types, packed with the kind wanted; 0 when they cannot key a
// kept answer (more than 4 operands, a missing one, or one without a type).
template <class TypeAt>
uint64_t resolvedKey(ZANFuncType wanted, int count, TypeAt typeAt)
{
    if (count < 0 || count > 4)
        return 0;
    uint64_t key = (uint64_t(wanted) + 1) << 40 | uint64_t(count) << 32;
    for (int i = 0; i < count; ++i) {
        const unsigned char type = typeAt(i);
        if (type == 0)
            return 0;
        key |= uint64_t(type) << (8 * i);
    }
    return key;
}

// The slot of the thread's table for overloads and key, or null when the thread keeps none.
ResolvedEntry* resolvedSlot(const void* overloads, uint64_t key)
{
    ResolvedTables* tables = resolvedTables();
    if (!tables)
        return nullptr;
    const uint64_t mixed = (reinterpret_cast<uintptr_t>(overloads) >> 3 ^ key) * 0x9E3779B97F4A7C15ull;
    return &tables->entries[mixed >> (64 - resolvedBits)];
}

// The slot of the thread's table of names found for the name, or null when the thread keeps none.
FoundEntry* foundSlot(const void* center, const QChar* name, int size, unsigned char funcTypes)
{
    ResolvedTables* tables = resolvedTables();
    if (!tables)
        return nullptr;
    uint64_t mixed = reinterpret_cast<uintptr_t>(center) >> 4 ^ uint64_t(funcTypes) << 56 ^ uint64_t(size) << 48;
    for (int i = 0; i < size; ++i)
        mixed = (mixed ^ name[i].unicode()) * 0x100000001B3ull;
    mixed *= 0x9E3779B97F4A7C15ull;
    return &tables->found[mixed >> (64 - foundBits)];
}

} // namespace

CZANFunctionCenter::CZANFunctionCenter(IZANDataTypeCenter* center, const ZANBuiltinFactoryTable& builtins)
    : m_dataTypeCenter(center)
{
    for (auto& row : m_charObjs)
        for (auto& slot : row)
            slot.store(&s_notLookedUp, std::memory_order_relaxed);
    try {
        for (const ZANBuiltinFactory& row : builtins) {
            // Held across Register, so that a refused object is freed.
            KoComPtr<IZANCustomFunction> function(row.factory->createFunction());
            if (function) {
                registerObj(function, true);
                m_builtins.push_back(CZANFunctionBase::fromInterface(function.get()));
            }
        }
    } catch (...) {
        releaseAll();
        throw;
    }
}

CZANFunctionCenter::~CZANFunctionCenter()
{
    releaseAll();
}

const void* CZANFunctionCenter::publishDerived(uint64_t generation, std::shared_ptr<const void> value)
{
    const std::lock_guard<std::mutex> guard(m_publishing);
    if (const void* published = derived(generation))
        return published;
    m_allDerived.push_back(std::make_unique<const Derived>(Derived{generation, std::move(value)}));
    m_derived.store(m_allDerived.back().get(), std::memory_order_release);
    return m_allDerived.back()->value.get();
}

void CZANFunctionCenter::makeBuiltinsPermanent()
{
    for (CZANFunctionBase* function : m_builtins)
        function->makePermanent();
}

void CZANFunctionCenter::releaseAll()
{
    zanNoteRegistration();
    const QHash<KoString, Filed> names = m_names;
    m_names.clear();
    m_aliases.clear();
    m_records.clear();
    m_filedRecords.clear();
    for (auto& row : m_charObjs)
        for (auto& slot : row)
            slot.store(&s_notLookedUp, std::memory_order_relaxed);
    for (const Filed& filed : names) {
        for (CZANFunctionBase* function : filed)
            function->Release();
    }
}

KoResult CZANFunctionCenter::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANFunctionCenter)
        return koAnswerInterface(static_cast<IZANFunctionCenter*>(this), out);
    return KoInterfaceObject::_QueryInterface(iid, out);
}

void CZANFunctionCenter::Register(IZANCustomFunction* function)
{
    registerObj(function, false);
}

void CZANFunctionCenter::noteFiledByTypes(const KoString& key)
{
    const auto filed = m_filedRecords.constFind(key);
    if (filed == m_filedRecords.constEnd())
        return;
    bool all = true;
    for (const Record* record : *filed)
        all = all && record->byTypes;
    for (const Record* record : *filed)
        m_records[record->object].allByTypes = all;
}

void CZANFunctionCenter::registerObj(IZANCustomFunction* function, bool builtIn)
{
    const std::lock_guard<std::mutex> guard(m_registering);
    CZANFunctionBase* own = CZANFunctionBase::fromInterface(function);
    if (!own)
        zanError(getVUNi18nStr("Function must derive from CZANFunctionBase"));
    own->setDataTypeCenterObj(m_dataTypeCenter);

    const KoString name = own->name();
    const KoString key = keyOf(name);
    const bool isFunction = own->funcType() == ftFunction;
    for (CZANFunctionBase* filed : m_names.value(key)) {
        const bool filedIsFunction = filed->funcType() == ftFunction;
        if (isFunction && !filedIsFunction)
            zanErrorFmt(getVUNi18nStr("Function[%s] has been registered as operator, and cannot be overloaded as common function"), name);
        if (!isFunction && filedIsFunction)
            zanErrorFmt(getVUNi18nStr("Function[%s] has been registered as common function, and cannot be overloaded as operator"), name);
        if (filed == own)
            zanErrorFmt(getVUNi18nStr("Function [%s] already exists, and cannot be registered again"), name);
    }

    Record record;
    record.type = own->funcType();
    record.object = own;
    record.base = CZANFunctionBase::fromInterface(interfaceOf<IZANCustomFunction>(own).get());
    record.unary = CZANCustomUnaryOperator::fromInterface(interfaceOf<IZANUnaryOperator>(own).get());
    record.binary = CZANCustomBinaryOperator::fromInterface(interfaceOf<IZANBinaryOperator>(own).get());
    record.function = CZANCustomFunction::fromInterface(interfaceOf<IZANFunction>(own).get());
    record.key = key;
    if (builtIn) {
        const ZANRow* row = zanRowBehind(own);
        record.byTypes = row && ruleMatchesByTypes(row->rule);
    }

    own->AddRef();
    ++m_generation;
    zanNoteRegistration();
    const auto stored = m_records.insert(own, record);
    QVector<const Record*>& overloads = m_filedRecords[key];
    overloads.append(&stored.value());
    stored.value().overloads = &overloads;
    m_names[key].append(own);
    noteFiledByTypes(key);
    forgetChar(key);
    const KoString alias = own->aliasName().toLower();
    if (!alias.isEmpty()) {
        m_aliases[alias].append(own);
        forgetChar(alias);
    }
}

void CZANFunctionCenter::unregister(IZANCustomFunction* function)
{
    const std::lock_guard<std::mutex> guard(m_registering);
    CZANFunctionBase* own = CZANFunctionBase::fromInterface(function);
    if (!own)
        return;
    // Removes own from the key of table; answers whether it was there.
    auto drop = [own](QHash<KoString, Filed>& table, const KoString& key) {
        auto found = table.find(key);
        if (found == table.end() || found->removeAll(own) == 0)
            return false;
        if (found->isEmpty())
            table.erase(found);
        return true;
    };
    const KoString key = keyOf(own->name());
    if (!drop(m_names, key))
        return;
    ++m_generation;
    zanNoteRegistration();
    const auto filed = m_filedRecords.find(key);
    if (filed != m_filedRecords.end()) {
        filed->removeAll(recordOf(own));
        if (filed->isEmpty())
            m_filedRecords.erase(filed);
    }
    m_records.remove(own);
    noteFiledByTypes(key);
    forgetChar(keyOf(own->name()));
    const KoString alias = own->aliasName().toLower();
    if (!alias.isEmpty()) {
        drop(m_aliases, alias);
        forgetChar(alias);
    }
    own->Release();
}

KoString CZANFunctionCenter::keyOf(const KoString& name)
{
    for (const QChar c : name) {
        if (c.unicode() >= 128 || (c.unicode() >= 'A' && c.unicode() <= 'Z'))
            return name.toLower();
    }
    return name;
}

bool CZANFunctionCenter::exists(const KoString& name)
{
    const KoString key = keyOf(name);
    return m_names.contains(key) || m_aliases.contains(key);
}

template <class Accept>
CZANFunctionBase* CZANFunctionCenter::firstFiled(const QHash<KoString, Filed>& table, const KoString& name, Accept accept)
{
    const auto found = table.constFind(keyOf(name));
    if (found == table.constEnd())
        return nullptr;
    for (CZANFunctionBase* filed : *found) {
        if (accept(filed))
            return filed;
    }
    return nullptr;
}

const CZANFunctionCenter::Record CZANFunctionCenter::s_notLookedUp;

void CZANFunctionCenter::forgetChar(const KoString& key)
{
    if (key.size() != 1 || key.at(0).unicode() >= 128)
        return;
    // Lookups ignore case: the key is lower-cased, the token may not be.
    const char16_t c = key.at(0).unicode();
    const char16_t cases[] = {c, c >= u'a' && c <= u'z' ? char16_t(c - 32) : c};
    for (const char16_t each : cases)
        for (auto& slot : m_charObjs[each])
            slot.store(&s_notLookedUp, std::memory_order_release);
}

const CZANFunctionCenter::Record* CZANFunctionCenter::findFiledObj(const KoString& name, unsigned char funcTypes,
                                                                  unsigned char resultDataType) const
{
    // findObj found the slot of a one-character name empty: the answer fills it. Other names
    // are answered by what this thread found lately.
    const int maskSlot = resultDataType == 0 && name.size() == 1 && name.at(0).unicode() < 128 ? charMaskSlot(funcTypes) : -1;
    std::atomic<const Record*>* slot = maskSlot >= 0 ? &m_charObjs[name.at(0).unicode()][maskSlot] : nullptr;
    FoundEntry* kept = nullptr;
    uint64_t epoch = 0;
    if (!slot && resultDataType == 0 && name.size() <= foundLongest) {
        epoch = zanRegistrationEpoch();
        kept = foundSlot(this, name.constData(), name.size(), funcTypes);
        if (kept && kept->center == this && kept->epoch == epoch && kept->funcTypes == funcTypes
            && kept->size == name.size()
            && std::equal(name.constData(), name.constData() + name.size(), kept->name,
                          [](QChar a, char16_t b) { return a.unicode() == b; }))
            return static_cast<const Record*>(kept->record);
    }
    auto accept = [funcTypes, resultDataType](CZANFunctionBase* filed) {
        const ZANFuncType type = filed->funcType();
        if (type < ftLeftParamUnaryOperator || type > ftFunction || !(funcTypes & (1u << type)))
            return false;
        return resultDataType == 0 || filed->resultDataType() == resultDataType;
    };
    CZANFunctionBase* found = firstFiled(m_names, name, accept);
    if (!found)
        found = firstFiled(m_aliases, name, accept);
    const Record* record = found ? recordOf(found) : nullptr;
    if (slot)
        slot->store(record, std::memory_order_release);
    if (kept) {
        kept->center = this;
        kept->record = record;
        kept->epoch = epoch;
        kept->funcTypes = funcTypes;
        kept->size = static_cast<unsigned char>(name.size());
        std::transform(name.constData(), name.constData() + name.size(), kept->name,
                       [](QChar c) { return c.unicode(); });
    }
    return record;
}

const CZANFunctionCenter::Record* CZANFunctionCenter::recordOf(const CZANFunctionBase* function) const
{
    const auto found = m_records.constFind(function);
    return found == m_records.constEnd() ? nullptr : &found.value();
}

template <class Object, class Pick, class Match>
Object* CZANFunctionCenter::resolveObj(const QVector<const Record*>* overloads, ZANFuncType wanted, Pick pick, Match match,
                                       uint64_t key)
{
    if (!overloads || overloads->isEmpty())
        return nullptr;
    ResolvedEntry* kept = nullptr;
    uint64_t epoch = 0;
    if (key && overloads->front()->allByTypes && zanMatchingFromTable()) {
        epoch = zanRegistrationEpoch();
        kept = resolvedSlot(overloads, key);
        if (kept && kept->overloads == overloads && kept->key == key && kept->epoch == epoch)
            return static_cast<Object*>(kept->chosen);
    }
    Object* best = nullptr;
    MatchRank bestRank = rankNone;
    for (const Record* filed : *overloads) {
        Object* candidate = filed->type == wanted ? pick(*filed) : nullptr;
        if (!candidate)
            continue;
        ZANMatchRecord record;
        const ZANDataMatchType answer = match(candidate);
        // An exact answer ends the search unless it took a narrowing conversion (a GUID passed
        // where Int64 is declared); such an answer ranks with the narrowing ones.
        if (answer == dmtExact && !record.narrowed()) {
            best = candidate;
            break;
        }
        if (answer == dmtNoMatch)
            continue;
        const MatchRank rank = record.narrowed() ? rankNarrowing : rankWidening;
        if (rank < bestRank) {
            best = candidate;
            bestRank = rank;
        }
    }
    if (kept)
        *kept = ResolvedEntry{overloads, epoch, key, best};
    return best;
}

template <class Object, class KeyOf, class Resolve>
Object* CZANFunctionCenter::chooseObj(const CZANFunctionBase* held, bool* registered, KeyOf keyOf,
                                      Resolve resolve) const
{
    // While the epoch stands, nothing was registered or dropped anywhere since the entry was
    // kept: held is still this center's, its record where it was, filed with the same records,
    // and matching answers from the table as it did.
    const uint64_t epoch = zanRegistrationEpoch();
    HeldEntry* slot = heldSlot(held);
    const Record* record = nullptr;
    uint64_t keptKey = 0;
    void* keptChoice = nullptr;
    if (slot && slot->held == held && slot->center == this && slot->epoch == epoch) {
        record = static_cast<const Record*>(slot->record);
        keptKey = slot->key;
        keptChoice = slot->chosen;
    } else {
        record = recordOf(held);
        if (slot && record)
            *slot = HeldEntry{held, this, epoch, record, 0, nullptr};
    }
    *registered = record != nullptr;
    if (!record)
        return nullptr;
    // The operands are asked for their types once it is known that held is the center's, as
    // resolving its overloads would; a host's node asked may have registered something.
    const uint64_t key = keyOf();
    if (key && key == keptKey && zanRegistrationEpoch() == epoch)
        return static_cast<Object*>(keptChoice);
    Object* chosen = resolve(record->overloads, key);
    // (The slot may have been taken meanwhile by a binding that a host's node started.)
    if (slot && key && record->allByTypes && zanMatchingFromTable() && zanRegistrationEpoch() == epoch
        && slot->held == held && slot->center == this && slot->epoch == epoch) {
        slot->key = key;
        slot->chosen = chosen;
    }
    return chosen;
}

CZANCustomUnaryOperator* CZANFunctionCenter::chooseUnaryObj(CZANCustomUnaryOperator* held, bool leftParam,
                                                            IZANNode* param, bool* registered) const
{
    return chooseObj<CZANCustomUnaryOperator>(
        held, registered, [=] { return unaryKey(leftParam, param); },
        [=](const QVector<const Record*>* overloads, uint64_t key) {
            return resolveUnaryObj(overloads, leftParam, param, key);
        });
}

CZANCustomBinaryOperator* CZANFunctionCenter::chooseBinaryObj(CZANCustomBinaryOperator* held, IZANNode* left,
                                                              IZANNode* right, bool* registered) const
{
    return chooseObj<CZANCustomBinaryOperator>(
        held, registered, [=] { return binaryKey(left, right); },
        [=](const QVector<const Record*>* overloads, uint64_t key) {
            return resolveBinaryObj(overloads, left, right, key);
        });
}

CZANCustomFunction* CZANFunctionCenter::chooseFunctionObj(CZANCustomFunction* held, int32_t paramCount,
                                                          IZANNodeList* params, bool* registered) const
{
    return chooseObj<CZANCustomFunction>(
        held, registered, [=] { return functionKey(paramCount, params); },
        [=](const QVector<const Record*>* overloads, uint64_t key) {
            return resolveFunctionObj(overloads, paramCount, params, key);
        });
}

const QVector<const CZANFunctionCenter::Record*>* CZANFunctionCenter::overloadsUnder(const KoString& key) const
{
    const auto filed = m_filedRecords.constFind(key);
    return filed == m_filedRecords.constEnd() ? nullptr : &filed.value();
}

inline uint64_t CZANFunctionCenter::unaryKey(bool leftParam, IZANNode* param)
{
    const ZANFuncType wanted = leftParam ? ftLeftParamUnaryOperator : ftRightParamUnaryOperator;
    return param ? resolvedKey(wanted, 1, [param](int) { return param->dataType(); }) : 0;
}

inline uint64_t CZANFunctionCenter::binaryKey(IZANNode* left, IZANNode* right)
{
    return left && right ? resolvedKey(ftBinaryOperator, 2, [left, right](int i) {
        return (i == 0 ? left : right)->dataType();
    }) : 0;
}

CZANCustomUnaryOperator* CZANFunctionCenter::resolveUnaryObj(const QVector<const Record*>* overloads, bool leftParam,
                                                             IZANNode* param)
{
    return resolveUnaryObj(overloads, leftParam, param, unaryKey(leftParam, param));
}

CZANCustomUnaryOperator* CZANFunctionCenter::resolveUnaryObj(const QVector<const Record*>* overloads, bool leftParam,
                                                             IZANNode* param, uint64_t key)
{
    const ZANFuncType wanted = leftParam ? ftLeftParamUnaryOperator : ftRightParamUnaryOperator;
    return resolveObj<CZANCustomUnaryOperator>(
        overloads, wanted, [](const Record& record) { return record.unary; },
        [param](CZANCustomUnaryOperator* candidate) { return candidate->matchParam(param); }, key);
}

CZANCustomBinaryOperator* CZANFunctionCenter::resolveBinaryObj(const QVector<const Record*>* overloads, IZANNode* left,
                                                               IZANNode* right)
{
    return resolveBinaryObj(overloads, left, right, binaryKey(left, right));
}

CZANCustomBinaryOperator* CZANFunctionCenter::resolveBinaryObj(const QVector<const Record*>* overloads, IZANNode* left,
                                                               IZANNode* right, uint64_t key)
{
    return resolveObj<CZANCustomBinaryOperator>(
        overloads, ftBinaryOperator, [](const Record& record) { return record.binary; },
        [left, right](CZANCustomBinaryOperator* candidate) { return candidate->matchParam(left, right); }, key);
}

CZANCustomFunction* CZANFunctionCenter::resolveFunctionObj(const QVector<const Record*>* overloads, int32_t paramCount,
                                                           IZANNodeList* params)
{
    // No overloads: nothing asked of the operands.
    if (!overloads)
        return nullptr;
    return resolveFunctionObj(overloads, paramCount, params, functionKey(paramCount, params));
}

uint64_t CZANFunctionCenter::functionKey(int32_t paramCount, IZANNodeList* params)
{
    uint64_t key = 0;
    if (params && paramCount >= 0 && paramCount <= 4) {
        const CZANNodeList* list = typeid(*params) == typeid(CZANNodeList) ? static_cast<CZANNodeList*>(params)
                                                                            : CZANNodeList::fromInterface(params);
        if (list && paramCount <= list->size()) {
            key = resolvedKey(ftFunction, paramCount, [list](int i) {
                CZANCustomNode* item = list->itemObjs(i);
                return item ? item->dataType() : ZANDataTypes::Unknown;
            });
        }
    } else if (!params && paramCount == 0) {
        key = resolvedKey(ftFunction, 0, [](int) { return ZANDataTypes::Unknown; });
    }
    return key;
}

CZANCustomFunction* CZANFunctionCenter::resolveFunctionObj(const QVector<const Record*>* overloads, int32_t paramCount,
                                                           IZANNodeList* params, uint64_t key)
{
    return resolveObj<CZANCustomFunction>(
        overloads, ftFunction, [](const Record& record) { return record.function; },
        [paramCount, params](CZANCustomFunction* candidate) { return candidate->matchParam(paramCount, params); }, key);
}

IZANCustomFunction* CZANFunctionCenter::find(const KoString& name, unsigned char funcTypes, unsigned char resultDataType)
{
    const Record* found = findObj(name, funcTypes, resultDataType);
    return found ? interfaceOf<IZANCustomFunction>(found->object).Detach() : nullptr;
}

IZANCustomFunction* CZANFunctionCenter::find(const KoString& name, const KoString& className)
{
    auto accept = [&className](CZANFunctionBase* filed) { return filed->className() == className; };
    CZANFunctionBase* found = firstFiled(m_names, name, accept);
    if (!found)
        found = firstFiled(m_aliases, name, accept);
    return found ? interfaceOf<IZANCustomFunction>(found).Detach() : nullptr;
}

namespace {

// An interface answer of the center: Interface of object, with a reference for the caller.
template <class Interface, class Object>
Interface* answered(Object* object)
{
    Interface* answer = object;
    if (answer)
        answer->AddRef();
    return answer;
}

} // namespace

IZANUnaryOperator* CZANFunctionCenter::findUnaryOperator(const KoString& name, bool leftParam, IZANNode* param)
{
    return answered<IZANUnaryOperator>(resolveUnaryObj(overloadsUnder(keyOf(name)), leftParam, param));
}

IZANBinaryOperator* CZANFunctionCenter::findBinaryOperator(const KoString& name, IZANNode* left, IZANNode* right)
{
    return answered<IZANBinaryOperator>(resolveBinaryObj(overloadsUnder(keyOf(name)), left, right));
}

IZANFunction* CZANFunctionCenter::findFunction(const KoString& name, int32_t paramCount, IZANNodeList* params)
{
    return answered<IZANFunction>(resolveFunctionObj(overloadsUnder(keyOf(name)), paramCount, params));
}

IZANFunctionList* CZANFunctionCenter::functions()
{
    KoComPtr<CZANFunctionList> list(new CZANFunctionList());
    for (const Filed& filed : m_names) {
        for (CZANFunctionBase* each : filed) {
            if (auto* function = dynamic_cast<CZANCustomFunction*>(each))
                list->add(function);
        }
    }
    return list.Detach();
}

KOLVector<CZANFunctionBase*> CZANFunctionCenter::registeredObjs() const
{
    // The keys are the lower-cased names, so their order is the names' order ignoring case.
    QList<KoString> keys = m_names.keys();
    std::sort(keys.begin(), keys.end());
    KOLVector<CZANFunctionBase*> result;
    for (const KoString& key : keys)
        result += m_names.value(key);
    return result;
}

KOLVector<KoComPtr<IZANCustomFunction>> zanRegisteredFunctions(IZANFunctionCenter* center)
{
    KOLVector<KoComPtr<IZANCustomFunction>> result;
    if (auto* own = dynamic_cast<CZANFunctionCenter*>(center)) {
        for (CZANFunctionBase* each : own->registeredObjs())
            result.append(interfaceOf<IZANCustomFunction>(each));
    } else if (center) {
        // Another implementation: what its own list offers (functions only).
        KoComPtr<IZANFunctionList> list(center->functions(), true);
        for (int32_t i = 0; list && i < list->count(); ++i) {
            KoComPtr<IZANFunction> function(list->items(i), true);
            result.append(KoComPtr<IZANCustomFunction>(function.get()));
        }
    }
    return result;
}

QStringList CZANFunctionCenter::registeredNames() const
{
    QStringList names = m_names.keys();
    names += m_aliases.keys();
    return names;
}

bool CZANFunctionCenter::ansiNulls()
{
    return m_ansiNulls;
}

void CZANFunctionCenter::setAnsiNulls(bool value)
{
    m_ansiNulls = value;
}
