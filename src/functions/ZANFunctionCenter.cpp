#include "ZANFunctionCenter.h"
#include "ZANFunctionList.h"

#include <zan/ZANEngine.h>
#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

#include <algorithm>

namespace {

// The object's answer for Interface, held; null when it has none.
template <class Interface>
KoComPtr<Interface> interfaceOf(CZANFunctionBase* function)
{
    void* out = nullptr;
    function->QueryInterface(koIID<Interface>(), &out);
    return KoComPtr<Interface>(static_cast<Interface*>(out), true);
}

// What a slot of the one-character table holds before its first lookup.
const CZANFunctionCenter::Kind notLookedUp;

// Where a convertible candidate ranks: widening conversions before narrowing ones.
enum MatchRank { rankExact, rankWidening, rankNarrowing, rankNone };

} // namespace

CZANFunctionCenter::CZANFunctionCenter(IZANDataTypeCenter* center, const ZANBuiltinFactoryTable& builtins)
    : m_dataTypeCenter(center)
{
    for (auto& row : m_charObjs)
        for (auto& slot : row)
            slot.store(&notLookedUp, std::memory_order_relaxed);
    try {
        for (const ZANBuiltinFactory& row : builtins) {
            if (!row.factory)
                continue;
            // Held across Register, so that a refused object is freed.
            KoComPtr<IZANCustomFunction> function(row.factory->createFunction());
            if (function)
                Register(function);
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

void CZANFunctionCenter::releaseAll()
{
    const QHash<KoString, Filed> names = m_names;
    m_names.clear();
    m_aliases.clear();
    m_kinds.clear();
    m_filedKinds.clear();
    for (auto& row : m_charObjs)
        for (auto& slot : row)
            slot.store(&notLookedUp, std::memory_order_relaxed);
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

    Kind kind;
    kind.type = own->funcType();
    kind.object = own;
    kind.base = CZANFunctionBase::fromInterface(interfaceOf<IZANCustomFunction>(own).get());
    kind.unary = CZANCustomUnaryOperator::fromInterface(interfaceOf<IZANUnaryOperator>(own).get());
    kind.binary = CZANCustomBinaryOperator::fromInterface(interfaceOf<IZANBinaryOperator>(own).get());
    kind.function = CZANCustomFunction::fromInterface(interfaceOf<IZANFunction>(own).get());
    kind.key = key;

    own->AddRef();
    ++m_generation;
    const auto stored = m_kinds.insert(own, kind);
    QVector<const Kind*>& overloads = m_filedKinds[key];
    overloads.append(&stored.value());
    stored.value().overloads = &overloads;
    m_names[key].append(own);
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
    const auto filed = m_filedKinds.find(key);
    if (filed != m_filedKinds.end()) {
        filed->removeAll(kindOf(own));
        if (filed->isEmpty())
            m_filedKinds.erase(filed);
    }
    m_kinds.remove(own);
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

int CZANFunctionCenter::charMaskSlot(unsigned char funcTypes)
{
    switch (funcTypes) {
    case (1u << ftLeftParamUnaryOperator) | (1u << ftBinaryOperator):
        return 0;
    case (1u << ftRightParamUnaryOperator) | (1u << ftFunction):
        return 1;
    case 1u << ftRightParamUnaryOperator:
        return 2;
    case 1u << ftBinaryOperator:
        return 3;
    default:
        return -1;
    }
}

void CZANFunctionCenter::forgetChar(const KoString& key)
{
    if (key.size() != 1 || key.at(0).unicode() >= 128)
        return;
    // Lookups ignore case: the key is lower-cased, the token may not be.
    const char16_t c = key.at(0).unicode();
    const char16_t cases[] = {c, c >= u'a' && c <= u'z' ? char16_t(c - 32) : c};
    for (const char16_t each : cases)
        for (auto& slot : m_charObjs[each])
            slot.store(&notLookedUp, std::memory_order_release);
}

const CZANFunctionCenter::Kind* CZANFunctionCenter::findObj(const KoString& name, unsigned char funcTypes,
                                                             unsigned char resultDataType) const
{
    const int maskSlot = resultDataType == 0 && name.size() == 1 && name.at(0).unicode() < 128 ? charMaskSlot(funcTypes) : -1;
    std::atomic<const Kind*>* slot = maskSlot >= 0 ? &m_charObjs[name.at(0).unicode()][maskSlot] : nullptr;
    if (slot) {
        const Kind* known = slot->load(std::memory_order_acquire);
        if (known != &notLookedUp)
            return known;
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
    const Kind* kind = found ? kindOf(found) : nullptr;
    if (slot)
        slot->store(kind, std::memory_order_release);
    return kind;
}

const CZANFunctionCenter::Kind* CZANFunctionCenter::kindOf(const CZANFunctionBase* function) const
{
    const auto found = m_kinds.constFind(function);
    return found == m_kinds.constEnd() ? nullptr : &found.value();
}

template <class Object, class Pick, class Match>
Object* CZANFunctionCenter::resolveObj(const QVector<const Kind*>* overloads, ZANFuncType wanted, Pick pick, Match match)
{
    if (!overloads)
        return nullptr;
    Object* best = nullptr;
    MatchRank bestRank = rankNone;
    for (const Kind* kind : *overloads) {
        Object* candidate = kind->type == wanted ? pick(*kind) : nullptr;
        if (!candidate)
            continue;
        ZANMatchRecord record;
        const ZANDataMatchType answer = match(candidate);
        // An exact answer ends the search unless it took a narrowing conversion (a GUID passed
        // where Int64 is declared); such an answer ranks with the narrowing ones.
        if (answer == dmtExact && !record.narrowed())
            return candidate;
        if (answer == dmtNoMatch)
            continue;
        const MatchRank rank = record.narrowed() ? rankNarrowing : rankWidening;
        if (rank < bestRank) {
            best = candidate;
            bestRank = rank;
        }
    }
    return best;
}

const QVector<const CZANFunctionCenter::Kind*>* CZANFunctionCenter::overloadsUnder(const KoString& key) const
{
    const auto filed = m_filedKinds.constFind(key);
    return filed == m_filedKinds.constEnd() ? nullptr : &filed.value();
}

CZANCustomUnaryOperator* CZANFunctionCenter::resolveUnaryObj(const QVector<const Kind*>* overloads, bool leftParam,
                                                             IZANNode* param)
{
    return resolveObj<CZANCustomUnaryOperator>(
        overloads, leftParam ? ftLeftParamUnaryOperator : ftRightParamUnaryOperator,
        [](const Kind& kind) { return kind.unary; },
        [param](CZANCustomUnaryOperator* candidate) { return candidate->matchParam(param); });
}

CZANCustomBinaryOperator* CZANFunctionCenter::resolveBinaryObj(const QVector<const Kind*>* overloads, IZANNode* left,
                                                               IZANNode* right)
{
    return resolveObj<CZANCustomBinaryOperator>(
        overloads, ftBinaryOperator, [](const Kind& kind) { return kind.binary; },
        [left, right](CZANCustomBinaryOperator* candidate) { return candidate->matchParam(left, right); });
}

CZANCustomFunction* CZANFunctionCenter::resolveFunctionObj(const QVector<const Kind*>* overloads, int32_t paramCount,
                                                           IZANNodeList* params)
{
    return resolveObj<CZANCustomFunction>(
        overloads, ftFunction, [](const Kind& kind) { return kind.function; },
        [paramCount, params](CZANCustomFunction* candidate) { return candidate->matchParam(paramCount, params); });
}

IZANCustomFunction* CZANFunctionCenter::find(const KoString& name, unsigned char funcTypes, unsigned char resultDataType)
{
    const Kind* found = findObj(name, funcTypes, resultDataType);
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
