#include "ZANParser.h"

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

IZANParser* zanCreateParser(CZANEngine*)
{
    zanError(getVUNi18nStr("The parser is not available yet"));
}
