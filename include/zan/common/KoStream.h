// Memory streams and the bridge from the platform byte stream to Qt's I/O devices.
#pragma once

#include "../KoObject.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>

ZAN_API void* koMalloc(std::size_t size);
ZAN_API void* koRealloc(void* block, std::size_t size);
ZAN_API void koFree(void* block);

// A device over a byte array that it owns, opened for reading and writing at position 0.
class ZAN_API KoMemoryStream : public QBuffer {
public:
    KoMemoryStream();
    // Takes the array.
    explicit KoMemoryStream(QByteArray bytes);
    ~KoMemoryStream() override;

    const QByteArray& bytes() const { return m_bytes; }
    // Empties the content and moves to position 0.
    void clear();

private:
    QByteArray m_bytes;
};

// The content store of a Blob: a memory stream whose reset empties it, so that content loaded
// after a reset is the whole content.
class ZAN_API KoBlockMemoryStream : public KoMemoryStream {
public:
    KoBlockMemoryStream();
    ~KoBlockMemoryStream() override;

    // Empties the content and moves to position 0.
    bool reset() override;
};

// A sequential Qt device over an IStream. It holds a reference to the stream while it lives.
class ZAN_API KoStreamImpl : public QIODevice {
public:
    explicit KoStreamImpl(IStream* stream);
    ~KoStreamImpl() override;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    IStream* m_stream;
};

// An IStream over a byte array of its own (counted object). Hosts use it to hand bytes to
// stream operations; the array grows as it is written.
class ZAN_API KoMemoryIStream : public KoInterfaceObject, public IStream {
public:
    KoMemoryIStream();
    explicit KoMemoryIStream(QByteArray bytes);
    ~KoMemoryIStream() override;

    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    KoResult read(void* buffer, uint32_t size, uint32_t* bytesRead) override;
    KoResult write(const void* buffer, uint32_t size, uint32_t* bytesWritten) override;
    KoResult seek(int64_t offset, KoSeekOrigin origin, uint64_t* newPosition) override;

    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    int64_t m_position = 0;
};
