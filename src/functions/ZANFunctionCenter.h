// The engine's registry of operators and functions, and overload resolution.
#pragma once

#include "common/KoPermanentObject.h"
#include "ZANBuiltinFactories.h"

#include <zan/ZANFunctionBase.h>

#include <QHash>

#include <atomic>
#include <mutex>
#include <memory>
#include <vector>

// Files every registered object under its lower-cased name and, when it has one, its
// lower-cased alias, in registration order. Each registered object is held by one reference
// of the name table; the alias table holds the same objects without references of its own.
// Used by one thread at a time.
class CZANFunctionCenter : public KoPermanentObject, public IZANFunctionCenter {
public:
    // Holds center, then creates and registers one object from each factory of builtins, in
    // its order (rows without a factory are skipped).
    CZANFunctionCenter(IZANDataTypeCenter* center, const ZANBuiltinFactoryTable& builtins);
    CZANFunctionCenter(const CZANFunctionCenter&) = delete;
    CZANFunctionCenter& operator=(const CZANFunctionCenter&) = delete;
    ~CZANFunctionCenter() override;

    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    // IZANFunctionCenter
    // The object must derive from CZANFunctionBase. It receives this center's data type
    // center first, even when it is then refused.
    void Register(IZANCustomFunction* function) override;
    void unregister(IZANCustomFunction* function) override;
    bool exists(const KoString& name) override;
    IZANCustomFunction* find(const KoString& name, unsigned char funcTypes, unsigned char resultDataType) override;
    IZANCustomFunction* find(const KoString& name, const KoString& className) override;
    IZANUnaryOperator* findUnaryOperator(const KoString& name, bool leftParam, IZANNode* param) override;
    IZANBinaryOperator* findBinaryOperator(const KoString& name, IZANNode* left, IZANNode* right) override;
    IZANFunction* findFunction(const KoString& name, int32_t paramCount, IZANNodeList* params) override;
    // A snapshot of the registered functions (operators left out).
    IZANFunctionList* functions() override;
    bool ansiNulls() override;
    void setAnsiNulls(bool value) override;

    // Every registered object, operators included: the names in alphabetical order ignoring
    // case, each name's objects in registration order. No references added.
    KOLVector<CZANFunctionBase*> registeredObjs() const;
    // Every name and alias under which something is registered, lower-cased.
    QStringList registeredNames() const;
    // What the center found out about a registered object when it was filed: its kind, the
    // object as the class of that kind (null when it does not answer that kind's interface),
    // and the lower-cased name it is filed under.
    struct Record {
        ZANFuncType type = ftFunction;
        // The registered object, and its answer for IZANCustomFunction as the base class.
        CZANFunctionBase* object = nullptr;
        CZANFunctionBase* base = nullptr;
        CZANCustomUnaryOperator* unary = nullptr;
        CZANCustomBinaryOperator* binary = nullptr;
        CZANCustomFunction* function = nullptr;
        KoString key;
        // The records of everything filed under key, in registration order.
        const QVector<const Record*>* overloads = nullptr;
        // Whether the object is a built-in whose matching looks at nothing but the number and
        // data types of the operands; and whether every record filed under key is such.
        bool byTypes = false;
        bool allByTypes = false;
    };
    // The lookups of the parser and binder, which hand out the center's own objects (no
    // reference added) instead of interfaces to be cast back:
    // The first object of find(name, funcTypes, resultDataType), or null. A one-character
    // ASCII name under a mask the parser asks with is answered here from the table of them
    // once it was looked up.
    const Record* findObj(const KoString& name, unsigned char funcTypes, unsigned char resultDataType) const
    {
        const int maskSlot = charMaskSlot(funcTypes);
        if (resultDataType == 0 && maskSlot >= 0 && name.size() == 1) {
            const char16_t c = name.constData()->unicode();
            if (c < 128) {
                const Record* known = m_charObjs[c][maskSlot].load(std::memory_order_acquire);
                if (known != &s_notLookedUp)
                    return known;
            }
        }
        return findFiledObj(name, funcTypes, resultDataType);
    }
    // The record of a registered object, or null for one the center does not hold.
    const Record* recordOf(const CZANFunctionBase* function) const;
    // The records filed under key (a lower-cased name, keyOf), or null when none is.
    const QVector<const Record*>* overloadsUnder(const KoString& key) const;
    // The overload among overloads (a record's, or overloadsUnder's) that fits the operands, as
    // findUnaryOperator, findBinaryOperator and findFunction rank them; null when none fits.
    static CZANCustomUnaryOperator* resolveUnaryObj(const QVector<const Record*>* overloads, bool leftParam,
                                                    IZANNode* param);
    static CZANCustomBinaryOperator* resolveBinaryObj(const QVector<const Record*>* overloads, IZANNode* left,
                                                      IZANNode* right);
    static CZANCustomFunction* resolveFunctionObj(const QVector<const Record*>* overloads, int32_t paramCount,
                                                  IZANNodeList* params);
    // What binding asks for a node that holds held, one of this center's objects or not: the
    // overload among those filed with held that fits the operands (resolve*Obj of
    // recordOf(held)->overloads), with what this thread learnt about held kept while nothing is
    // registered anywhere. *registered tells whether held is one of this center's; when it is
    // not, null is answered and the operands are not asked anything.
    CZANCustomUnaryOperator* chooseUnaryObj(CZANCustomUnaryOperator* held, bool leftParam, IZANNode* param,
                                            bool* registered) const;
    CZANCustomBinaryOperator* chooseBinaryObj(CZANCustomBinaryOperator* held, IZANNode* left, IZANNode* right,
                                              bool* registered) const;
    CZANCustomFunction* chooseFunctionObj(CZANCustomFunction* held, int32_t paramCount, IZANNodeList* params,
                                          bool* registered) const;
    // name lower-cased, shared without a copy when it has no upper-case letter.
    static KoString keyOf(const KoString& name);

    // Makes the built-in objects made by the constructor live as long as the process, their
    // counts no longer kept (CZANFunctionBase::makePermanent), for the engine that does. The
    // center keeps them reachable, unregistered or not.
    void makeBuiltinsPermanent();

    // Changes whenever a registration or unregistration changes what is filed, so that what a
    // caller derived from the names can be kept until then.
    uint64_t generation() const { return m_generation; }

    // What a client derives from the registrations (the parser's symbol names), published once
    // for each generation and read by every thread without a lock or a count: the value
    // published for generation, or null. Every value published is kept until the center goes,
    // since a reader may still use an older one.
    const void* derived(uint64_t generation) const
    {
        const Derived* current = m_derived.load(std::memory_order_acquire);
        return current && current->generation == generation ? current->value.get() : nullptr;
    }
    // Publishes value for generation, unless another thread did first: answers the value
    // published.
    const void* publishDerived(uint64_t generation, std::shared_ptr<const void> value);

private:
    using Filed = QVector<CZANFunctionBase*>;

    // The same with the operands' key given (unaryKey, binaryKey, functionKey).
    static CZANCustomUnaryOperator* resolveUnaryObj(const QVector<const Record*>* overloads, bool leftParam,
                                                    IZANNode* param, uint64_t key);
    static CZANCustomBinaryOperator* resolveBinaryObj(const QVector<const Record*>* overloads, IZANNode* left,
                                                      IZANNode* right, uint64_t key);
    static CZANCustomFunction* resolveFunctionObj(const QVector<const Record*>* overloads, int32_t paramCount,
                                                  IZANNodeList* params, uint64_t key);
    // The operands' count and data types, packed with the kind wanted, by which a choice may be
    // kept; 0 when none may. Each asks every operand for its data type once.
    static uint64_t unaryKey(bool leftParam, IZANNode* param);
    static uint64_t binaryKey(IZANNode* left, IZANNode* right);
    static uint64_t functionKey(int32_t paramCount, IZANNodeList* params);

    // The first object filed under name in table that accepts.
    template <class Accept>
    static CZANFunctionBase* firstFiled(const QHash<KoString, Filed>& table, const KoString& name, Accept accept);
    // The overloads of kind wanted that are of the class Pick takes, ranked by match (exact;
    // then convertible by widening; then by narrowing; earliest first among equals).
    // key: the operands' count and data types when the answer may be kept by them, else 0.
    template <class Object, class Pick, class Match>
    static Object* resolveObj(const QVector<const Record*>* overloads, ZANFuncType wanted, Pick pick, Match match,
                              uint64_t key);
    // The choose*Obj around keyOf (the operands' key) and resolve (of overloads and that key):
    // held's record, and the choice for the key when every record filed with held matches by
    // types, from the thread's entry for held; else recordOf and resolve, kept in that entry.
    template <class Object, class KeyOf, class Resolve>
    Object* chooseObj(const CZANFunctionBase* held, bool* registered, KeyOf keyOf, Resolve resolve) const;
    // The answers of findObj for one-character ASCII names under the masks the parser asks
    // with, filled on first use (any thread may fill a slot; all fill it alike) and reset for
    // a character whenever something is filed under it or taken away.
    static constexpr int charMasks = 5;
    static constexpr int charMaskSlot(unsigned char funcTypes)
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
        case 1u << ftFunction:
            return 4;
        default:
            return -1;
        }
    }
    // What a slot of the table holds before its first lookup.
    static const Record s_notLookedUp;
    // findObj by the tables of names and aliases, filling the slot of a one-character name.
    const Record* findFiledObj(const KoString& name, unsigned char funcTypes, unsigned char resultDataType) const;
    void forgetChar(const KoString& key);
    // Drops every registration (destruction, or a failed construction).
    void releaseAll();
    // Register; builtIn for the objects the center makes from its table.
    void registerObj(IZANCustomFunction* function, bool builtIn);
    // Sets allByTypes of every record filed under key.
    void noteFiledByTypes(const KoString& key);

    KoComPtr<IZANDataTypeCenter> m_dataTypeCenter;
    QHash<KoString, Filed> m_names;
    QHash<KoString, Filed> m_aliases;
    // One record per registered object; filled and emptied with the tables.
    QHash<const CZANFunctionBase*, Record> m_records;
    // The records by the key of m_names, in the same order (Record::overloads points here).
    QHash<KoString, QVector<const Record*>> m_filedRecords;
    mutable std::atomic<const Record*> m_charObjs[128][charMasks];
    bool m_ansiNulls = false;
    uint64_t m_generation = 0;
    // Serialises registrations and unregistrations (plug-ins loaded from several threads).
    std::mutex m_registering;
    // The derived values published, the latest first.
    struct Derived {
        uint64_t generation;
        std::shared_ptr<const void> value;
    };
    std::atomic<const Derived*> m_derived{nullptr};
    std::vector<std::unique_ptr<const Derived>> m_allDerived;
    std::mutex m_publishing;
    // The objects the constructor made from the built-in factories, in their order.
    std::vector<CZANFunctionBase*> m_builtins;
};
