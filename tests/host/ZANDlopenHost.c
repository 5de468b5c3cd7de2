/* A host in plain C, without Qt and without a C++ runtime of its own: it opens the engine
 * library at run time, gets the engine from _GetZANEngine and evaluates an expression through
 * the interfaces' function tables, twice, closing the library after each round.
 *
 *   zan_dlopen_host LIBRARY
 *
 * The tables below follow the slot order of include/zan/ZANInterfaces.h (IUnknown's three
 * slots first); the slots this host never calls are kept as placeholders. */
#include <dlfcn.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* A text argument (const KoString&) is the address of one pointer to Qt 5's shared text
 * header followed by the UTF-16 text. A header whose count is -1 is static data: never
 * counted, never freed, never written, so a C host can lay it out itself. */
struct StaticText {
    int32_t ref;
    int32_t size;
    uint32_t alloc; /* capacity bits, 0 for static data */
    int64_t offset; /* from the header to the text */
    uint16_t text[32];
};

typedef struct Engine Engine;
typedef struct Parser Parser;
typedef struct Data Data;
typedef void (*Slot)(void);

struct EngineSlots {
    int32_t (*queryInterface)(Engine*, const void* iid, void** out);
    uint32_t (*addRef)(Engine*);
    uint32_t (*release)(Engine*);
    Parser* (*createParser)(Engine*);
    Slot dataTypeCenter, functionCenter, ansiNulls, setAnsiNulls, createCustomFunction;
};
struct Engine {
    const struct EngineSlots* slots;
};

struct ParserSlots {
    int32_t (*queryInterface)(Parser*, const void* iid, void** out);
    uint32_t (*addRef)(Parser*);
    uint32_t (*release)(Parser*);
    Slot registerIgnoreCodeDelimiter, unregisterIgnoreCodeDelimiter, registerCommentDelimiter,
        unregisterCommentDelimiter;
    void (*setExpression)(Parser*, const struct StaticText* const* text, void* varDataTypeEvent,
                          void* constValueEvent, void* info, void* nodeMapInfos, void* queryFunctionEvent);
    Slot expression;
    void (*evaluate)(Parser*, void* varDataTypeEvent, void* info, void* nodeMapInfos);
    Slot visitNode, simplify, engine, root, setRoot;
    Data* (*result)(Parser*);
    unsigned char (*resultDataType)(Parser*);
};
struct Parser {
    const struct ParserSlots* slots;
};

struct DataSlots {
    int32_t (*queryInterface)(Data*, const void* iid, void** out);
    uint32_t (*addRef)(Data*);
    uint32_t (*release)(Data*);
    Slot assign, clearData, isEqual;
    unsigned char (*dataType)(Data*);
    Slot asString, setAsString, asFloat, setAsFloat;
    int32_t (*asInteger)(Data*);
};
struct Data {
    const struct DataSlots* slots;
};

typedef int32_t (*GetEngine)(Engine** out);

static struct StaticText expressionText;

static void setText(struct StaticText* into, const char* ascii)
{
    size_t i;
    memset(into, 0, sizeof *into);
    into->ref = -1;
    into->size = (int32_t)strlen(ascii);
    into->offset = (int64_t)offsetof(struct StaticText, text);
    for (i = 0; ascii[i]; ++i)
        into->text[i] = (uint16_t)ascii[i];
}

/* One round: open, evaluate 1 + 2 * 3, release, close. Answers 0 when all went as expected. */
static int runOnce(const char* library)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    GetEngine getEngine;
    Engine* engine = NULL;
    Parser* parser;
    Data* result;
    const struct StaticText* text = &expressionText;
    int32_t value;
    unsigned char type;

    if (!handle) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    *(void**)(&getEngine) = dlsym(handle, "_GetZANEngine");
    if (!getEngine) {
        fprintf(stderr, "dlsym: %s\n", dlerror());
        return 1;
    }
    if (getEngine(&engine) != 0 || !engine) {
        fprintf(stderr, "_GetZANEngine gave no engine\n");
        return 1;
    }
    parser = engine->slots->createParser(engine);
    parser->slots->setExpression(parser, &text, NULL, NULL, NULL, NULL, NULL);
    parser->slots->evaluate(parser, NULL, NULL, NULL);
    result = parser->slots->result(parser);
    type = result->slots->dataType(result);
    value = result->slots->asInteger(result);
    result->slots->release(result);
    parser->slots->release(parser);
    engine->slots->release(engine);
    printf("%d : %u\n", value, type);
    if (dlclose(handle) != 0) {
        fprintf(stderr, "dlclose: %s\n", dlerror());
        return 1;
    }
    return value == 7 && type == 10 ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: zan_dlopen_host LIBRARY\n");
        return 2;
    }
    setText(&expressionText, "1 + 2 * 3");
    return runOnce(argv[1]) || runOnce(argv[1]);
}
