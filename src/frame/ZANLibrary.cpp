// Entry points that only the shared library carries.
#include <zan/ZANEngine.h>

extern "C" const char* zanEngineVersion()
{
    return ZAN_VERSION;
}
