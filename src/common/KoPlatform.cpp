#include <zan/KoPlatform.h>
#include <zan/ZANException.h>

#include "KoThreadLocal.h"

#include <QByteArray>


namespace {

struct ThreadErrorInfo {
    KoString description;
    bool present = false;
};

// Made on the thread's first use and freed at its end; found through the thread key (errors
// are rare: no per-thread pointer is spent on them).
KoThreadEnd& errorInfoEnd()
{
    static KoThreadEnd end([](void* info) { delete static_cast<ThreadErrorInfo*>(info); });
    return end;
}

ThreadErrorInfo* currentErrorInfo()
{
    return static_cast<ThreadErrorInfo*>(errorInfoEnd().current());
}

// The thread's record, or null when there is no memory for one (the description is then
// lost, and the caller's own text stands).
ThreadErrorInfo* threadErrorInfo()
{
    return errorInfoEnd().own<ThreadErrorInfo>();
}

} // namespace

void koSetErrorInfo(const KoString& description)
{
    if (ThreadErrorInfo* info = threadErrorInfo()) {
        info->description = description;
        info->present = true;
    }
}

void koClearErrorInfo()
{
    if (ThreadErrorInfo* info = currentErrorInfo()) {
        info->description.clear();
        info->present = false;
    }
}

bool koTakeErrorInfo(KoString* description)
{
    ThreadErrorInfo* info = currentErrorInfo();
    if (!info || !info->present)
        return false;
    if (description)
        *description = info->description;
    info->description.clear();
    info->present = false;
    return true;
}

KoString koSystemErrorText(KoResult result)
{
    switch (static_cast<uint32_t>(result)) {
    case 0x80004001u:
        return QStringLiteral("Not implemented");
    case 0x80004002u:
        return QStringLiteral("No such interface supported");
    case 0x80004003u:
        return QStringLiteral("Invalid pointer");
    case 0x80004004u:
        return QStringLiteral("Operation aborted");
    case 0x80004005u:
        return QStringLiteral("Unspecified error");
    case 0x8007000Eu:
        return QStringLiteral("Not enough memory");
    case 0x80070057u:
        return QStringLiteral("Invalid argument");
    default:
        return QStringLiteral("Error 0x%1")
            .arg(QString::number(static_cast<uint32_t>(result), 16).toUpper().rightJustified(8, QLatin1Char('0')));
    }
}

void OleError(long result)
{
    KoString description;
    if (!koTakeErrorInfo(&description))
        description = koSystemErrorText(static_cast<KoResult>(result));
    throw KOLException(description, -1);
}
