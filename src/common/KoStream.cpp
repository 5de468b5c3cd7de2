/*
 * Bridges Qt devices and reference-counted IStream objects, over memory or over a stream supplied
 * by the caller. KoStreamImpl lets Qt code read and write an IStream, holding a reference for its
 * own lifetime; KoMemoryIStream goes the other way and offers a byte array as an IStream with its
 * own position. KoMemoryStream is a QBuffer over an array it owns, opened on construction.
 */
#include <zan/common/KoStream.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

void* koMalloc(std::size_t size)
{
    return std::malloc(size);
}

void* koRealloc(void* block, std::size_t size)
{
    // On failure realloc returns null and the old block stays allocated, so the caller has to keep
    // its old pointer until the result is known.
    return std::realloc(block, size);
}

void koFree(void* block)
{
    std::free(block);
}

KoMemoryStream::KoMemoryStream()
{
    // QBuffer refuses a new buffer while open, so this comes before open.
    setBuffer(&m_bytes);
    open(QIODevice::ReadWrite);
}

KoMemoryStream::KoMemoryStream(QByteArray bytes) : m_bytes(std::move(bytes))
{
    setBuffer(&m_bytes);
    open(QIODevice::ReadWrite);
}

// The buffer points at m_bytes, which dies before the QBuffer base: detach it first.
KoMemoryStream::~KoMemoryStream()
{
    close();
    setBuffer(nullptr);
}

void KoMemoryStream::clear()
{
    // Rewound first, so that the position does not lie beyond the emptied array.
    seek(0);
    m_bytes.clear();
}

KoBlockMemoryStream::KoBlockMemoryStream() = default;

KoBlockMemoryStream::~KoBlockMemoryStream() = default;

bool KoBlockMemoryStream::reset()
{
    // Also discards the content, where QIODevice::reset would just rewind.
    clear();
    return true;
}

KoStreamImpl::KoStreamImpl(IStream* stream) : m_stream(stream)
{
    if (m_stream)
        m_stream->AddRef();
    // Unbuffered, as read-ahead by QIODevice would move the stream's position past what the caller
    // has consumed.
    open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

KoStreamImpl::~KoStreamImpl()
{
    close();
    if (m_stream)
        m_stream->Release();
}

namespace {

// IStream moves at most 4 GiB - 1 per call.
constexpr qint64 kMaxChunk = std::numeric_limits<uint32_t>::max();

} // namespace

// Reads until the request is met or the stream delivers less than a whole chunk.
qint64 KoStreamImpl::readData(char* data, qint64 maxSize)
{
    if (!m_stream)
        return -1;
    qint64 total = 0;
    while (total < maxSize) {
        // A request of 5 GiB takes two calls, of 4294967295 and 1073741825 bytes.
        const uint32_t chunk = static_cast<uint32_t>(std::min(maxSize - total, kMaxChunk));
        uint32_t got = 0;
        // A failure after some bytes reports those bytes; -1 is for a failure with nothing read.
        if (m_stream->read(data + total, chunk, &got) < 0)
            return total > 0 ? total : -1;
        total += std::min(got, chunk);
        if (got < chunk)
            break;
    }
    return total;
}

qint64 KoStreamImpl::writeData(const char* data, qint64 maxSize)
{
    if (!m_stream)
        return -1;
    qint64 total = 0;
    while (total < maxSize) {
        const uint32_t chunk = static_cast<uint32_t>(std::min(maxSize - total, kMaxChunk));
        uint32_t written = 0;
        if (m_stream->write(data + total, chunk, &written) < 0)
            return total > 0 ? total : -1;
        // Clamped so that a stream reporting more than it was given cannot push total past
        // maxSize.
        total += std::min(written, chunk);
        if (written < chunk)
            break;
    }
    return total;
}

KoMemoryIStream::KoMemoryIStream() = default;

KoMemoryIStream::KoMemoryIStream(QByteArray bytes) : m_bytes(std::move(bytes)) {}

KoMemoryIStream::~KoMemoryIStream() = default;

KoResult KoMemoryIStream::_QueryInterface(const GUID& iid, void** out)
{
    if (!out)
        return koEPointer;
    if (iid == IID_IStream)
        return koAnswerInterface(static_cast<IStream*>(this), out);
    return KoInterfaceObject::_QueryInterface(iid, out);
}

KoResult KoMemoryIStream::read(void* buffer, uint32_t size, uint32_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (size > 0 && !buffer)
        return koEPointer;
    // A seek may leave the position past the end; nothing is available there, and a non-empty read
    // gives koSFalse with 0 bytes.
    const int64_t available = std::max<int64_t>(0, m_bytes.size() - m_position);
    const uint32_t count = static_cast<uint32_t>(std::min<int64_t>(size, available));
    if (count > 0)
        std::memcpy(buffer, m_bytes.constData() + m_position, count);
    m_position += count;
    if (bytesRead)
        *bytesRead = count;
    return count < size ? koSFalse : koSOk;
}

// Writes at the position, growing the array; a gap left by a seek past the end is zero-filled.
KoResult KoMemoryIStream::write(const void* buffer, uint32_t size, uint32_t* bytesWritten)
{
    if (bytesWritten)
        *bytesWritten = 0;
    if (size == 0)
        return koSOk;
    if (!buffer)
        return koEPointer;
    const int64_t end = m_position + static_cast<int64_t>(size);
    // Refused before the array changes, as its size is handled as an int.
    if (end > std::numeric_limits<int>::max())
        return koEFail;
    const int oldSize = m_bytes.size();
    if (end > oldSize) {
        m_bytes.resize(static_cast<int>(end));
        // With 4 bytes held and the position at 6, writing 2 bytes resizes to 8 and zeroes bytes 4
        // and 5, which resize leaves uninitialised.
        if (m_position > oldSize)
            std::memset(m_bytes.data() + oldSize, 0, static_cast<std::size_t>(m_position - oldSize));
    }
    std::memcpy(m_bytes.data() + m_position, buffer, size);
    m_position = end;
    if (bytesWritten)
        *bytesWritten = size;
    return koSOk;
}

KoResult KoMemoryIStream::seek(int64_t offset, KoSeekOrigin origin, uint64_t* newPosition)
{
    int64_t base = 0;
    switch (origin) {
    case KoSeekOrigin::Begin:
        base = 0;
        break;
    case KoSeekOrigin::Current:
        base = m_position;
        break;
    case KoSeekOrigin::End:
        base = m_bytes.size();
        break;
    default:
        return koEFail;
    }
    // base is never negative, so only a positive offset can overflow.
    if (offset > 0 && offset > std::numeric_limits<int64_t>::max() - base)
        return koEFail;
    const int64_t target = base + offset;
    if (target < 0)
        return koEFail;
    m_position = target;
    if (newPosition)
        *newPosition = static_cast<uint64_t>(target);
    return koSOk;
}
