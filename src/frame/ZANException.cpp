/*
 * Defines the engine's exception classes and the helpers that raise them. Each helper ends by
 * throwing ZANException, so none returns to its caller, and a handler for the base KOLException
 * catches them all.
 */
#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

KOLException::KOLException() = default;

KOLException::KOLException(const KoString& message, int32_t code) : message(message), code(code) {}

KOLException::~KOLException() = default;

ZANException::ZANException() = default;

ZANException::ZANException(const KoString& message, int32_t code) : KOLException(message, code) {}

ZANException::~ZANException() = default;

void zanError(const KoString& message, int code)
{
    throw ZANException(message, code);
}

void zanErrorFmt(const KoString& format, const KoString& text, int code)
{
    throw ZANException(::format(format, text, QStringLiteral("%s")), code);
}

void zanErrorFmt(const KoString& format, int number, int code)
{
    // Widening to 64 bits keeps the number's value and sign.
    throw ZANException(::format(format, static_cast<int64_t>(number)), code);
}

void zanOutOfMemory()
{
    zanError(getVUNi18nStr("Out of memory"));
}
