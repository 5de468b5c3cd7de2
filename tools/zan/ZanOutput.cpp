#include "ZanOutput.h"

#include "ZanTypes.h"

#include <zan/ZANLexical.h>
#include <zan/common/KoConvert.h>
#include <zan/common/KoText.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>
#include <QtMath>

#include <cstdio>

namespace T = ZANDataTypes;

namespace {

bool isInterfaceType(unsigned char type)
{
    return type == T::Interface || type == T::InterfaceList;
}

KoComPtr<IZANListData> listOf(IZANData* value)
{
    return KoComPtr<IZANData>(value).query<IZANListData>();
}

// Interface items have no text form: each is written as the word Interface (or Null).
QString interfaceListLiteral(IZANData* value)
{
    QStringList items;
    if (KoComPtr<IZANListData> list = listOf(value)) {
        for (int32_t i = 0; i < list->count(); ++i)
            items << (list->nullValues(i) ? QStringLiteral("Null") : QStringLiteral("Interface"));
    }
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// JSON text of one value, without the array around it that QJsonDocument needs.
QByteArray jsonText(const QJsonValue& value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray jsonNumber(double value)
{
    if (qIsNaN(value))
        return QByteArrayLiteral("\"NaN\"");
    if (qIsInf(value))
        return value > 0 ? QByteArrayLiteral("\"Infinity\"") : QByteArrayLiteral("\"-Infinity\"");
    return jsonText(value);
}

// Reads a non-null scalar value, and a non-null list item, through the typed getters.
struct ValueReader {
    IZANData* value;
    int32_t integer() const { return value->asInteger(); }
    int64_t int64() const { return value->asInt64(); }
    uint64_t uint64() const { return value->asUInt64(); }
    double real() const { return value->asFloat(); }
    bool boolean() const { return value->asBoolean(); }
    QString text() const { return value->asString(); }
    GUID guid() const { return value->asGUID(); }
    QByteArray bytes() const { return value->asVariant().toByteArray(); }
};

struct ItemReader {
    IZANListData* list;
    int32_t index;
    int32_t integer() const { return list->integerValues(index); }
    int64_t int64() const { return list->int64Values(index); }
    uint64_t uint64() const { return list->uint64Values(index); }
    double real() const { return list->floatValues(index); }
    bool boolean() const { return list->booleanValues(index); }
    QString text() const { return list->stringValues(index); }
    GUID guid() const { return list->GUIDValues(index); }
    QByteArray bytes() const { return {}; } // there are no Blob lists
};

// The 64-bit integers are written as their decimal digits rather than through QJsonValue,
// which holds numbers as doubles and would round anything beyond 2^53.
template <class Reader>
QByteArray jsonScalar(unsigned char type, const Reader& read)
{
    switch (type) {
    case T::Integer:
        return QByteArray::number(read.integer());
    case T::Int64:
        return QByteArray::number(qlonglong(read.int64()));
    case T::UInt64:
        return QByteArray::number(qulonglong(read.uint64()));
    case T::Float:
    case T::DateTime:
        return jsonNumber(read.real());
    case T::Boolean:
        return read.boolean() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case T::String:
        return jsonText(read.text());
    case T::GUID:
        return jsonText(GUIDToStr(read.guid()));
    case T::Blob:
        return jsonText(QString::fromLatin1(read.bytes().toBase64()));
    default:
        return QByteArrayLiteral("null"); // an Interface has no JSON form
    }
}

QByteArray jsonValue(IZANData* value)
{
    if (value->isInvalid() || value->isNull())
        return QByteArrayLiteral("null");
    if (!value->isList())
        return jsonScalar(value->dataType(), ValueReader{value});
    QByteArray items;
    if (KoComPtr<IZANListData> list = listOf(value)) {
        const unsigned char itemType = zanItemType(value->dataType());
        for (int32_t i = 0; i < list->count(); ++i) {
            if (i > 0)
                items += ',';
            items += list->nullValues(i) ? QByteArrayLiteral("null") : jsonScalar(itemType, ItemReader{list, i});
        }
    }
    return '[' + items + ']';
}

// One compact JSON object whose members keep the order they are added in (QJsonObject would
// sort them); each member's value is given as JSON text.
class JsonObjectLine {
public:
    JsonObjectLine& add(const char* key, const QByteArray& json)
    {
        m_text += m_text.isEmpty() ? '{' : ',';
        m_text += jsonText(QLatin1String(key)) + ':' + json;
        return *this;
    }
    QByteArray text() const { return m_text.isEmpty() ? QByteArrayLiteral("{}") : m_text + '}'; }

private:
    QByteArray m_text;
};

QByteArray jsonBool(bool value)
{
    return value ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
}

} // namespace

QString zanLiteral(IZANData* value)
{
    if (value->isInvalid())
        return QStringLiteral("Invalid");
    // What no constant can hold has a word of its own; a Blob reads as quoted text.
    if (!value->isNull()) {
        switch (value->dataType()) {
        case T::Interface:
            return QStringLiteral("Interface");
        case T::InterfaceList:
            return interfaceListLiteral(value);
        case T::Blob:
            return quotedStr(value->asString(), QLatin1Char('\''));
        default:
            break;
        }
    }
    return zanLiteralOf(value);
}

QString zanResultText(IZANData* value)
{
    return zanLiteral(value) + QStringLiteral(" : ") + zanTypeWord(value->dataType());
}

QByteArray zanResultJson(IZANData* value)
{
    const unsigned char type = value->dataType();
    const bool readable = !value->isInvalid() && !value->isNull() && !isInterfaceType(type);
    return JsonObjectLine()
        .add("type", jsonText(zanTypeWord(type)))
        .add("typeId", QByteArray::number(type))
        .add("null", jsonBool(value->isNull()))
        .add("invalid", jsonBool(value->isInvalid()))
        .add("value", jsonValue(value))
        .add("text", jsonText(readable ? value->asString() : QString()))
        .text();
}

QString zanErrorText(const KOLException& error, const QString& expression)
{
    const QString text = QStringLiteral("error: ") + error.message;
    if (error.code < 0)
        return text;
    // The line that holds the position, and a caret under it; tabs are kept so that the caret
    // lines up.
    const int position = qMin<int>(error.code, expression.size());
    const int start = position > 0 ? expression.lastIndexOf(QLatin1Char('\n'), position - 1) + 1 : 0;
    int end = expression.indexOf(QLatin1Char('\n'), position);
    if (end < 0)
        end = expression.size();
    QString pad = expression.mid(start, position - start);
    for (QChar& c : pad) {
        if (c != QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    return text + QLatin1Char('\n') + expression.mid(start, end - start) + QLatin1Char('\n') + pad + QLatin1Char('^');
}

QByteArray zanErrorJson(const KOLException& error)
{
    return JsonObjectLine()
        .add("error", jsonText(error.message))
        .add("position", QByteArray::number(error.code < 0 ? -1 : error.code))
        .text();
}

void zanWriteLine(FILE* stream, const QByteArray& text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void zanWriteLine(FILE* stream, const QString& text)
{
    zanWriteLine(stream, text.toUtf8());
}
