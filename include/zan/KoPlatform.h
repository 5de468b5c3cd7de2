// The small platform layer: GUIDs, result codes, IUnknown, a byte-stream interface and the
// per-thread error information. Written for this engine; it mirrors only the conventions
// (slot order, result codes) that hosts and plug-ins rely on.
#pragma once

#include "ZANGlobal.h"

#include <cstring>

// 16-byte globally unique identifier.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

inline bool operator==(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator!=(const GUID& a, const GUID& b)
{
    return !(a == b);
}

// Signed 32-bit result of an interface call: negative means failure.
using KoResult = int32_t;
constexpr KoResult koSOk = 0;
constexpr KoResult koSFalse = 1;
constexpr KoResult koENoInterface = static_cast<KoResult>(0x80004002u);
constexpr KoResult koEPointer = static_cast<KoResult>(0x80004003u);
constexpr KoResult koEFail = static_cast<KoResult>(0x80004005u);

// Maps an interface type to its identifier; KO_DECLARE_IID specialises it.
template <class T>
struct KoInterfaceId;

#define KO_DECLARE_IID(Interface, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7)                   \
    inline constexpr GUID IID_##Interface = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};    \
    template <>                                                                                 \
    struct KoInterfaceId<Interface> {                                                           \
        static constexpr const GUID& value() { return IID_##Interface; }                        \
    };

template <class T>
constexpr const GUID& koIID()
{
    return KoInterfaceId<T>::value();
}

// Root of every interface: slot 0 QueryInterface, 1 AddRef, 2 Release.
class IUnknown {
public:
    virtual KoResult QueryInterface(const GUID& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};
KO_DECLARE_IID(IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)

enum class KoSeekOrigin : int32_t { Begin = 0, Current = 1, End = 2 };

// Minimal byte stream. Each call answers koSOk on success; read answers koSFalse when it
// delivered fewer bytes than asked (end of stream). Out-parameters may be null.
class IStream : public IUnknown {
public:
    virtual KoResult read(void* buffer, uint32_t size, uint32_t* bytesRead) = 0;
    virtual KoResult write(const void* buffer, uint32_t size, uint32_t* bytesWritten) = 0;
    virtual KoResult seek(int64_t offset, KoSeekOrigin origin, uint64_t* newPosition) = 0;

protected:
    ~IStream() = default;
};
KO_DECLARE_IID(IStream, 0x6B1E3C2A, 0x04D7, 0x4F4C, 0x9A, 0x21, 0x5E, 0x0B, 0x7C, 0x3D, 0x11, 0x8F)

// Per-thread error information read by OleError. setErrorInfo stores a description for the
// calling thread; takeErrorInfo hands it out once (answers false when none is stored).
ZAN_API void koSetErrorInfo(const KoString& description);
ZAN_API void koClearErrorInfo();
ZAN_API bool koTakeErrorInfo(KoString* description);

// The system's text for a result code.
ZAN_API KoString koSystemErrorText(KoResult result);

// True when result is not negative.
inline bool Succeeded(long result)
{
    return result >= 0;
}

// Throws a KOLException (code -1) described by the thread's error information, or else by
// the system text of result. Never returns.
[[noreturn]] ZAN_API void OleError(long result);

// Calls OleError when result is negative.
inline void OleCheck(long result)
{
    if (result < 0)
        OleError(result);
}
