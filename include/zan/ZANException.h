// The exception type through which every error of the engine travels, and its raisers.
#pragma once

#include "ZANGlobal.h"

#include <exception>
#include <new>

// Base exception of the runtime layer. message is the finished, translated text; code is -1
// unless the error concerns a position in an expression, which it then holds.
class ZAN_API KOLException : public std::exception {
public:
    KOLException();
    explicit KOLException(const KoString& message, int32_t code = -1);
    KOLException(const KOLException&) = default;
    KOLException& operator=(const KOLException&) = default;
    ~KOLException() override;

    KoString message;
    int32_t code = -1;
};

class ZAN_API ZANException : public KOLException {
public:
    ZANException();
    explicit ZANException(const KoString& message, int32_t code = -1);
    ZANException(const ZANException&) = default;
    ZANException& operator=(const ZANException&) = default;
    ~ZANException() override;

    // Where in the expression text the error is, -1 when it concerns no place: the code of a
    // parse or binding error (and for a ZANDiagnosticException whose code stays -1, as that of
    // "Illegal expression", where the fault lies); for an evaluation error raised through
    // ZANVariableTable, where the node whose evaluation raised starts (its code stays -1).
    int32_t position = -1;
};

// Throws ZANException(message, code).
[[noreturn]] ZAN_API void zanError(const KoString& message, int code = -1);

// Puts text in place of the first %s of format (a second %s stays as it is) and throws.
[[noreturn]] ZAN_API void zanErrorFmt(const KoString& format, const KoString& text, int code = -1);

// Puts the decimal text of number in place of the first %d or %s of format and throws.
[[noreturn]] ZAN_API void zanErrorFmt(const KoString& format, int number, int code = -1);

// Throws ZANException("Out of memory").
[[noreturn]] ZAN_API void zanOutOfMemory();

// Runs work and answers what it answers. An exception that is not the engine's own leaves as a
// ZANException: "Out of memory" for a failed allocation, its own text for any other. The
// engine's interface operations run their work through this, so a host sees one kind of error.
template <class Work>
decltype(auto) zanGuard(Work&& work)
{
    try {
        return work();
    } catch (const KOLException&) {
        throw;
    } catch (const std::bad_alloc&) {
        zanOutOfMemory();
    } catch (const std::exception& e) {
        zanError(KoString::fromLocal8Bit(e.what()));
    }
}
