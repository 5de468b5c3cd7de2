// What a host program uses instead of raw interface pointers: the client value classes, the
// adapters a host derives its callbacks from, the string and variant holders, the engine
// loader, the variable table and batch evaluation over columns (ZANBatch.h).
//
// A value class (ZANEngine, ZANParser, ZANNode, ZANData, ...) holds one counted pointer to its
// interface, with KoComPtr's semantics, and offers the interface's operations as member
// functions that take and return value classes. Calling a member function on a value object
// that holds null raises ZANException "Object is not assigned". Everything here but the loader
// and the variable table is written in the headers and rests only on the interfaces.
#pragma once

#include "ZANBatch.h"
#include "ZANClientClasses.h"
#include "ZANDataTypeList.h"
#include "ZANEngine.h"
#include "ZANVariableTable.h"

// The engine of the library this program is linked with (_GetZANEngine); raises what
// _GetZANEngine reports when the engine cannot be created.
inline ZANEngine zanLibraryEngine()
{
    IZANEngine* engine = nullptr;
    OleCheck(_GetZANEngine(&engine));
    return ZANEngine(engine, true);
}

// The engine loader: engine libraries loaded by file name, one library and engine per file.
namespace zan {
// Remembers fileName as the engine file for requests without a name and, when it is not empty,
// stores it in the environment variable "ZANEngine"; answers the variable's value afterwards.
ZAN_API KoString initEngine(const KoString& fileName);
// Releases the engine of the file (a null fileName: the file the environment variable names)
// and unloads its library; answers the resolved path. Raises "Platform engine file %1 is not
// registered" for a file that is not loaded.
ZAN_API KoString freeEngine(const KoString& fileName = KoString());
} // namespace zan

// The engine of the library file fileName, loading it on first use; a null fileName asks for
// the default engine (the file given to zan::initEngine, else libZANEngine.so next to the
// program). A file that does not exist is replaced by the one the environment variable
// "ZANEngine" names. Relative paths are taken from the current directory; every path is made
// absolute before it is loaded or looked up.
ZAN_API ZANEngine zanEngine(const KoString& fileName = KoString());

// Callback adapters. A host derives from one, implements its one member function and passes
// the object (embedded in its own objects if it likes) to the engine as often as it wants: the
// adapters are not reference counted, the host owns them. Each wraps the interface pointers it
// receives in value objects for the duration of the call.
template <class Event>
class ZANEventAdapter : public KoNoRefInterfaceObject, public Event {
public:
    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override
    {
        if (iid == koIID<Event>())
            return koAnswerInterface(static_cast<Event*>(this), out);
        return KoNoRefInterfaceObject::_QueryInterface(iid, out);
    }
};

class ZANQueryVarDataTypeImpl : public ZANEventAdapter<IZANQueryVarDataTypeEvent> {
public:
    // Sets dataType to the variable's data type; leaving it 0 reports the variable unknown.
    virtual void queryVarDataType(ZANVarNode& node, unsigned char& dataType, void* info) = 0;

    void onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void* info) override
    {
        ZANVarNode held(node);
        unsigned char unused = 0;
        queryVarDataType(held, dataType ? *dataType : unused, info);
    }
};

class ZANQueryVarValueImpl : public ZANEventAdapter<IZANQueryVarValueEvent> {
public:
    // Gives the variable node its value (node.setAsFloat(...), node.setIsNull(true), ...).
    virtual void queryVarValue(ZANVarNode& node, void* info) = 0;

    void onQueryVarValue(IZANVarNode* node, void* info) override
    {
        ZANVarNode held(node);
        queryVarValue(held, info);
    }
};

class ZANQueryConstValueImpl : public ZANEventAdapter<IZANQueryConstValueEvent> {
public:
    // May replace *value, which holds the name, with the literal text of the named constant.
    virtual void queryConstValue(KoString name, KoString* value, void* info) = 0;

    void onQueryConstValue(const KoString& name, KoString* value, void* info) override
    {
        queryConstValue(name, value, info);
    }
};

class ZANQueryFunctionImpl : public ZANEventAdapter<IZANQueryFunctionEvent> {
public:
    // May set function to the function object for a name the function center does not know.
    virtual void queryFunction(KoString name, void* info, ZANCustomFunction& function) = 0;

    void onQueryFunction(const KoString& name, void* info, IZANCustomFunction** function) override
    {
        ZANCustomFunction answer;
        queryFunction(name, info, answer);
        if (function) {
            // The caller gets a reference of its own; the local value object drops its one.
            *function = answer.get();
            if (*function)
                (*function)->AddRef();
        }
    }
};

class ZANTransTokenImpl : public ZANEventAdapter<IZANTransTokenEvent> {
public:
    // May replace *token, which holds the node's own token.
    virtual void transToken(ZANNode& node, KoString* token, void* info) = 0;

    void onTransToken(IZANNode* node, KoString* token, void* info) override
    {
        ZANNode held(node);
        transToken(held, token, info);
    }
};

class ZANVisitNodeImpl : public ZANEventAdapter<IZANVisitNodeEvent> {
public:
    virtual void visitNode(ZANNode& node, void* info) = 0;

    void onVisitNode(IZANNode* node, void* info) override
    {
        ZANNode held(node);
        visitNode(held, info);
    }
};

// Both variable callbacks in one object, each with an empty default.
class ZANParserDelegate : public KoNoRefInterfaceObject,
                          public IZANQueryVarDataTypeEvent,
                          public IZANQueryVarValueEvent {
public:
    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override
    {
        if (iid == IID_IZANQueryVarDataTypeEvent)
            return koAnswerInterface(static_cast<IZANQueryVarDataTypeEvent*>(this), out);
        if (iid == IID_IZANQueryVarValueEvent)
            return koAnswerInterface(static_cast<IZANQueryVarValueEvent*>(this), out);
        return KoNoRefInterfaceObject::_QueryInterface(iid, out);
    }

    virtual void queryVarDataType(ZANVarNode&, unsigned char&, void*) {}
    virtual void queryVarValue(ZANVarNode&, void*) {}

    void onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void* info) override
    {
        ZANVarNode held(node);
        unsigned char unused = 0;
        queryVarDataType(held, dataType ? *dataType : unused, info);
    }
    void onQueryVarValue(IZANVarNode* node, void* info) override
    {
        ZANVarNode held(node);
        queryVarValue(held, info);
    }
};

// Holders of the platform's string and variant, which are the library's own types.
template <class T>
class VUNValueHolder {
public:
    VUNValueHolder(const T& value = T()) : m_value(value) {}
    VUNValueHolder(const VUNValueHolder&) = default;
    VUNValueHolder& operator=(const VUNValueHolder&) = default;
    virtual ~VUNValueHolder() = default;
    T& value() { return m_value; }
    const T& value() const { return m_value; }

private:
    T m_value;
};

class VUNStringPtr : public VUNValueHolder<KoString> {
public:
    using VUNValueHolder::VUNValueHolder;
    KoString toKoString() const { return value(); }
};

class VUNVariantPtr : public VUNValueHolder<KoVariant> {
public:
    using VUNValueHolder::VUNValueHolder;
    KoVariant toKoVariant() const { return value(); }
};

inline KoString VUNStringToKoString(const KoString& value)
{
    return value;
}

inline KoVariant VUNVariantToKoVariant(const KoVariant& value)
{
    return value;
}
