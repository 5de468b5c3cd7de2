/*
 * Finds the running program's directory and answers simple questions about file names. The path
 * comes from the platform first and from Qt's application object last; an empty result means none
 * was found.
 */
#include <zan/common/KoFiles.h>

#include <QCoreApplication>
#include <QFileInfo>

#if defined(_WIN32)
#  define NOMINMAX
#  include <windows.h>
#endif

namespace {

// The running program's file, asked of the platform so that hosts without a
// QCoreApplication get it too.
KoString programFile()
{
#if defined(_WIN32)
    wchar_t buffer[32768];
    const DWORD size = GetModuleFileNameW(nullptr, buffer, DWORD(sizeof(buffer) / sizeof(buffer[0])));
    if (size > 0)
        return QString::fromWCharArray(buffer, int(size));
#elif defined(__linux__)
    // Follows the link to the real file; the result is empty when that file no longer exists,
    // which leads to the fallback below.
    const KoString target = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!target.isEmpty())
        return target;
#endif
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : KoString();
}

bool isNameSeparator(QChar c)
{
#if defined(_WIN32)
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':');
#else
    return c == QLatin1Char('/');
#endif
}

} // namespace

KoString exePath()
{
    const KoString file = programFile();
    if (file.isEmpty())
        return KoString();
    // A root directory already ends with a slash, so it gets no second one.
    KoString dir = QFileInfo(file).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

KoString extractFileExt(const KoString& fileName)
{
    // Scanning backwards makes the last dot win: a.tar.gz gives .gz, while dir.d/name stops at the
    // separator and gives nothing.
    for (int i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName.at(i);
        if (c == QLatin1Char('.'))
            return fileName.mid(i);
        if (isNameSeparator(c))
            break;
    }
    return KoString();
}

bool fileExists(const KoString& fileName)
{
    return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}
