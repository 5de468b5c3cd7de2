// Memory streams, the IStream over a byte array and the Qt device over an IStream.
#include "CommonTestSupport.h"

#include <zan/common/KoStream.h>

#include <QDataStream>

namespace {

TEST(KoMemoryStream, ReadsAndWritesItsOwnArray)
{
    // A memory stream is open from construction, so no open() call comes before the first write.
    KoMemoryStream empty;
    EXPECT_TRUE(empty.isOpen());
    EXPECT_EQ(empty.write("abc", 3), 3);
    EXPECT_EQ(empty.bytes(), QByteArray("abc"));
    // The write left the position at 3, and readAll starts at the position, so without this seek
    // it would find nothing.
    ASSERT_TRUE(empty.seek(0));
    EXPECT_EQ(empty.readAll(), QByteArray("abc"));

    // Reads and writes share one position: after two bytes are read, "LL" overwrites bytes 2 and 3
    // in place and the last "o" stays.
    KoMemoryStream given(QByteArray("hello"));
    EXPECT_EQ(given.pos(), 0);
    EXPECT_EQ(given.read(2), QByteArray("he"));
    EXPECT_EQ(given.write("LL", 2), 2);
    EXPECT_EQ(given.bytes(), QByteArray("heLLo"));

    // Clearing also takes the position back from 4 to 0, so the next write lands at the start of
    // the empty content, and the stream stays usable.
    given.clear();
    EXPECT_TRUE(given.bytes().isEmpty());
    EXPECT_EQ(given.pos(), 0);
    EXPECT_TRUE(given.atEnd());
    given.write("x", 1);
    EXPECT_EQ(given.bytes(), QByteArray("x"));
}

TEST(KoBlockMemoryStream, ResetStartsAnEmptyContent)
{
    KoBlockMemoryStream stream;
    // Going through the base reference shows that reset() is reached by virtual dispatch. The
    // plain QIODevice behaviour would only seek to 0 and keep the content.
    QIODevice& device = stream;
    {
        QDataStream out(&device);
        out << qint32(7) << QStringLiteral("long content");
    }
    // There must be old content longer than the later "hi", or a leftover tail could not show up.
    ASSERT_GT(stream.bytes().size(), 8);
    EXPECT_TRUE(device.reset());
    EXPECT_TRUE(stream.bytes().isEmpty());
    EXPECT_EQ(device.pos(), 0);
    device.write("hi", 2);
    EXPECT_EQ(stream.bytes(), QByteArray("hi"));
}

KoComPtr<IStream> newMemoryIStream(QByteArray bytes = QByteArray())
{
    // The new object starts with a count of zero and the pointer adds the first reference, so the
    // caller holds the only one.
    return KoComPtr<IStream>(static_cast<IStream*>(new KoMemoryIStream(std::move(bytes))));
}

TEST(KoMemoryIStream, AnswersItsInterfaces)
{
    auto* object = new KoMemoryIStream;
    KoComPtr<IStream> stream(static_cast<IStream*>(object));
    EXPECT_EQ(object->refCount(), 1u);

    KoComPtr<IStream> queried = stream.query<IStream>();
    EXPECT_EQ(queried.get(), stream.get());
    KoComPtr<IUnknown> unknown = stream.query<IUnknown>();
    EXPECT_FALSE(unknown.isNull());
    // The three references belong to stream, queried and unknown.
    EXPECT_EQ(object->refCount(), 3u);

    const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // A non-null start value proves that the failed query itself clears the out-parameter.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(stream->QueryInterface(other, &out), koENoInterface);
    EXPECT_EQ(out, nullptr);
    // The missing out-pointer is reported even though the interface is one the object supports.
    EXPECT_EQ(stream->QueryInterface(IID_IStream, nullptr), koEPointer);
    EXPECT_EQ(object->refCount(), 3u);
}

TEST(KoMemoryIStream, ReadWriteSeek)
{
    KoComPtr<IStream> stream = newMemoryIStream();
    uint32_t count = 0;
    uint64_t position = 0;
    char buffer[16] = {};

    EXPECT_EQ(stream->write("hello", 5, &count), koSOk);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(stream->seek(1, KoSeekOrigin::Begin, &position), koSOk);
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(stream->read(buffer, 3, &count), koSOk);
    EXPECT_EQ(QByteArray(buffer, int(count)), QByteArray("ell"));
    // Only one byte is left after "ell". A short read answers koSFalse with the count actually
    // read, which is not an error, and at the very end the count is 0.
    EXPECT_EQ(stream->read(buffer, 10, &count), koSFalse);
    EXPECT_EQ(QByteArray(buffer, int(count)), QByteArray("o"));
    EXPECT_EQ(stream->read(buffer, 1, &count), koSFalse);
    EXPECT_EQ(count, 0u);

    // Offsets from the end are added to the size: 5 - 2 = 3.
    EXPECT_EQ(stream->seek(-2, KoSeekOrigin::End, &position), koSOk);
    EXPECT_EQ(position, 3u);
    // A seek before the start fails and leaves the position alone.
    EXPECT_EQ(stream->seek(-10, KoSeekOrigin::Current, &position), koEFail);
    // The position is still 3, so this overwrites "lo".
    EXPECT_EQ(stream->write("LO", 2, nullptr), koSOk);
    // Out-parameters may be null; writing past the end zero-fills the gap.
    EXPECT_EQ(stream->seek(8, KoSeekOrigin::Begin, nullptr), koSOk);
    EXPECT_EQ(stream->write("!", 1, nullptr), koSOk);

    const auto* object = static_cast<KoMemoryIStream*>(stream.get());
    // The length is given explicitly because the content holds zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(object->bytes(), QByteArray("helLO\0\0\0!", 9));
}

TEST(KoMemoryIStream, StartsWithGivenBytes)
{
    KoComPtr<IStream> stream = newMemoryIStream(QByteArray("abc"));
    char buffer[3] = {};
    uint32_t count = 0;
    // Taking exactly the last bytes is still koSOk; koSFalse appears once fewer bytes arrive than
    // were asked for.
    EXPECT_EQ(stream->read(buffer, 3, &count), koSOk);
    EXPECT_EQ(QByteArray(buffer, 3), QByteArray("abc"));
}

TEST(KoStreamImpl, DeviceOverIStream)
{
    auto* object = new KoMemoryIStream;
    KoComPtr<IStream> stream(static_cast<IStream*>(object));
    {
        // The device holds a reference of its own for as long as it lives. The inner scope ends
        // it, so the count can be seen falling back to 1.
        KoStreamImpl device(stream);
        EXPECT_EQ(object->refCount(), 2u);
        EXPECT_TRUE(device.isSequential());
        EXPECT_TRUE(device.isOpen());
        EXPECT_TRUE(device.isReadable() && device.isWritable());

        QDataStream out(&device);
        out << QStringLiteral("payload") << qint64(-42);
        EXPECT_EQ(out.status(), QDataStream::Ok);

        // A sequential device cannot seek, so the rewind is done on the IStream beneath it, whose
        // single position serves both data streams.
        ASSERT_EQ(stream->seek(0, KoSeekOrigin::Begin, nullptr), koSOk);
        QDataStream in(&device);
        QString text;
        qint64 number = 0;
        in >> text >> number;
        EXPECT_EQ(in.status(), QDataStream::Ok);
        EXPECT_EQ(text, QStringLiteral("payload"));
        EXPECT_EQ(number, -42);
        EXPECT_TRUE(device.read(1).isEmpty());
    }
    EXPECT_EQ(object->refCount(), 1u);
}

// A stream whose every call fails.
class FailingStream : public KoInterfaceObject, public IStream {
public:
    KO_FORWARD_IUNKNOWN
    KoResult read(void*, uint32_t, uint32_t*) override { return koEFail; }
    // The count is left unset, so a caller has to go by the result code alone.
    KoResult write(const void*, uint32_t, uint32_t*) override { return koEFail; }
    KoResult seek(int64_t, KoSeekOrigin, uint64_t*) override { return koEFail; }
};

TEST(KoStreamImpl, FailedCallsAreDeviceErrors)
{
    KoComPtr<IStream> stream(static_cast<IStream*>(new FailingStream));
    KoStreamImpl device(stream);
    char buffer[4];
    // The answer is -1, not 0, so that a failure can be told from the end of the data.
    EXPECT_EQ(device.read(buffer, sizeof buffer), -1);
    EXPECT_EQ(device.write("x", 1), -1);
}

} // namespace
