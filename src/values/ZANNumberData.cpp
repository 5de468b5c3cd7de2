// Integer, Int64, UInt64, Float and DateTime values.
#include "ZANScalarData.h"

#include <zan/common/KoCompare.h>
#include <zan/common/KoConvert.h>
#include <zan/common/KoDateTime.h>

namespace {

// Keeps the low 32 bits and reads them as signed: 2^32 + 5 gives 5, and 4294967295 gives -1.
int32_t low32(uint64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

} // namespace

// Integer

KoString CZANIntegerData::asString()
{
    // Prints only the low 32 bits of the stored value, and the empty text when guardRead refuses
    // the read.
    return guardRead() ? intToStr(low32(static_cast<uint64_t>(m_value))) : KoString();
}

uint64_t CZANIntegerData::asUInt64()
{
    // Widening to int64_t first extends the sign, so -2 reads as 2^64 - 2 and not as 4294967294.
    return static_cast<uint64_t>(static_cast<int64_t>(asInteger()));
}

void CZANIntegerData::setAsString(const KoString& value)
{
    setFromText(value, [this](const KoString& text) { setAsInteger(strToInt(text)); });
}

bool CZANIntegerData::doCompareEqual(IZANData* other)
{
    return asInteger() == other->asInteger();
}

// Int64

KoString CZANInt64Data::asString()
{
    return guardRead() ? int64ToStr(m_value) : KoString();
}

uint64_t CZANInt64Data::asUInt64()
{
    return guardRead() ? static_cast<uint64_t>(m_value) : 0;
}

void CZANInt64Data::setAsString(const KoString& value)
{
    setFromText(value, [this](const KoString& text) { setAsInt64(strToInt64(text, 10)); });
}

bool CZANInt64Data::doCompareEqual(IZANData* other)
{
    return asInt64() == other->asInt64();
}

// UInt64

void CZANUInt64Data::assignObj(CZANCustomData* source)
{
    CZANCustomData::assignObj(source);
    // m_value is replaced only from a valid, non-null source; otherwise it stays as the base call
    // left it.
    if (!source->isInvalid() && !source->isNull())
        m_value = source->asUInt64();
}

KoString CZANUInt64Data::asString()
{
    return guardRead() ? uint64ToStr(m_value) : KoString();
}

double CZANUInt64Data::asFloat()
{
    // A double holds integers exactly only up to 2^53, so 2^53 + 1 reads as 2^53.
    return static_cast<double>(asUInt64());
}

int32_t CZANUInt64Data::asInteger()
{
    return low32(asUInt64());
}

uint64_t CZANUInt64Data::asUInt64()
{
    return guardRead() ? m_value : 0;
}

void CZANUInt64Data::setAsString(const KoString& value)
{
    setFromText(value, [this](const KoString& text) { setAsUInt64(strToUInt64(text)); });
}

void CZANUInt64Data::setAsInteger(int32_t value)
{
    // Sign-extended: -1 stores 2^64 - 1.
    store(static_cast<uint64_t>(static_cast<int64_t>(value)));
}

void CZANUInt64Data::setAsUInt64(uint64_t value)
{
    store(value);
}

bool CZANUInt64Data::doCompareEqual(IZANData* other)
{
    // The other side is converted by its own asUInt64, so an Integer of -1 equals a UInt64 of 2^64
    // - 1.
    return asUInt64() == other->asUInt64();
}

// Float

KoString CZANFloatData::asString()
{
    return guardRead() ? floatToStr(m_value) : KoString();
}

double CZANFloatData::asFloat()
{
    return guardRead() ? m_value : 0.0;
}

void CZANFloatData::setAsString(const KoString& value)
{
    setFromText(value, [this](const KoString& text) { setAsFloat(strToFloat(text)); });
}

void CZANFloatData::setAsFloat(double value)
{
    store(value);
}

void CZANFloatData::setAsInteger(int32_t value)
{
    setAsFloat(value);
}

void CZANFloatData::setAsInt64(int64_t value)
{
    setAsFloat(static_cast<double>(value));
}

bool CZANFloatData::doCompareEqual(IZANData* other)
{
    // The 1e-12 tolerance lets 0.1 + 0.2 equal 0.3, whereas membership in a Float list needs exact
    // equality.
    return sameValue(asFloat(), other->asFloat(), 1e-12);
}

// DateTime

void CZANDateTimeData::clearData()
{
    // The number must be zeroed as well as flagged null, because asFloat returns m_value without
    // looking at the flags.
    m_value = 0.0;
    setIsNull(true);
}

KoString CZANDateTimeData::asString()
{
    // The guard has to stand here, since the asFloat of this class does none.
    return guardRead() ? dateTimeToChsStr(asFloat()) : KoString();
}

double CZANDateTimeData::asFloat()
{
    // Unlike the Float getter, this one skips guardRead, so a cleared date-time reads as 0.0.
    return m_value;
}

void CZANDateTimeData::setAsString(const KoString& value)
{
    setFromText(value, [this](const KoString& text) { setAsFloat(chsStrToDateTime(text)); });
}

void CZANDateTimeData::setAsFloat(double value)
{
    store(value);
}

bool CZANDateTimeData::doCompareEqual(IZANData* other)
{
    return sameDateTime(asFloat(), other->asFloat());
}
