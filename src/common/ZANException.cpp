#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

#include <new>

KOLException::KOLException() = default;

KOLException::KOLException(const KoString& message, int32_t code) : message(message), code(code) {}

KOLException::~KOLException() = default;

ZANException::ZANException() = default;

ZANException::ZANException(const KoString& message, int32_t code)
    : KOLException(message, code), position(code >= 0 ? code : -1)
{
}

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
    throw ZANException(::format(format, static_cast<int64_t>(number)), code);
}

void zanOutOfMemory()
{
    // Translating the message takes memory of its own; when even that fails, the English text,
    // which lives in static data, stands in.
    KoString message;
    try {
        message = getVUNi18nStr("Out of memory");
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("Out of memory");
    }
    zanError(message);
}
