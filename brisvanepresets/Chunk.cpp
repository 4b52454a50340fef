/*
 * Packs a tag and a short text into one length-prefixed chunk and unpacks it again. To write,
 * attach a file, call setTag and setData, then write; to read, attach, call read, then take the
 * content with getData or getInt. Both directions share the same tag, length and data members, so
 * a read replaces what was set before.
 */
#include "Chunk.h"

#include "CCPFileIO.h"

#include <algorithm>
#include <climits>
#include <cstring>

Chunk::Chunk()
{
    std::memset(mTag, 0, sizeof mTag);
    std::memset(mIoBuffer, 0, sizeof mIoBuffer);
    std::memset(mData, 0, sizeof mData);
}

int Chunk::setTag(const char* tag)
{
    if (tag == nullptr)
        return kErrNoChunkFile;
    std::memset(mTag, 0, sizeof mTag);
    // A shorter tag keeps the zeros from the memset, so four bytes can always be written.
    std::memcpy(mTag, tag, std::min(std::strlen(tag), kChunkTagBytes));
    return kChunkOk;
}

int Chunk::setData(const char* data, uint16_t length)
{
    if (data == nullptr)
        return kErrNoChunkFile;
    if (length > kMaxChunkData)
        return kErrChunkTooLong;
    std::memcpy(mData, data, length);
    mData[length] = '\0';
    mLength = length;
    return kChunkOk;
}

int Chunk::attach(CCPFileIO* file)
{
    if (file == nullptr)
        return kErrNoChunkFile;
    mFile = file;
    return file->getState() == kFileStateOpen ? kChunkOk : kErrChunkFileNotOpen;
}

int Chunk::write()
{
    if (mFile == nullptr)
        return kErrNoChunkFile;
    // A length of 300 is written as the bytes 1 and 44, since 1 * 256 + 44 = 300.
    const unsigned char high = static_cast<unsigned char>(mLength >> 8);
    const unsigned char low = static_cast<unsigned char>(mLength & 0xFF);
    if (mFile->write(mTag, kChunkTagBytes, 1) != kFileOk || mFile->write(&high, 1, 1) != kFileOk ||
        mFile->write(&low, 1, 1) != kFileOk)
        return kErrChunkWriteFailed;
    // An empty chunk ends after its header: a zero-size item would make the file's write report a
    // failure.
    if (mLength > 0 && mFile->write(mData, mLength, 1) != kFileOk)
        return kErrChunkWriteFailed;
    return kChunkOk;
}

int Chunk::read(const char*)
{
    if (mFile == nullptr)
        return kErrNoChunkFile;
    if (mFile->read(mIoBuffer, kChunkHeaderBytes, 1) != 1)
        return kErrChunkReadShort;
    std::memcpy(mTag, mIoBuffer, kChunkTagBytes);
    const unsigned length = (unsigned(mIoBuffer[4]) << 8) | unsigned(mIoBuffer[5]);
    // Checked before the data is read, because mData holds at most 512 bytes and a terminator.
    if (length > kMaxChunkData)
        return kErrChunkTooLong;
    mLength = static_cast<uint16_t>(length);
    mData[0] = '\0';
    if (length == 0 || mFile->read(mData, length, 1) != 1)
        return kErrChunkReadShort;
    mData[length] = '\0';
    return kChunkOk;
}

int Chunk::getData(std::string* out) const
{
    if (out == nullptr)
        return kErrNoChunkFile;
    out->assign(mData, mLength);
    return kChunkOk;
}

int Chunk::getInt(int* value) const
{
    if (value == nullptr)
        return kErrNoChunkFile;
    const char* c = mData;
    const char* end = mData + mLength;
    while (c < end && (*c == ' ' || (*c >= '\t' && *c <= '\r')))
        ++c;
    bool negative = false;
    if (c < end && (*c == '+' || *c == '-'))
        negative = *c++ == '-';
    if (c == end || *c < '0' || *c > '9')
        return kChunkOk;
    // The negative limit is one larger, so -2147483648 is reached exactly. Clamping at each digit
    // keeps the product far inside long long: 99999999999 ends as 2147483647.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (; c < end && *c >= '0' && *c <= '9'; ++c)
        magnitude = std::min(limit, magnitude * 10 + (*c - '0'));
    *value = static_cast<int>(negative ? -magnitude : magnitude);
    return kChunkOk;
}
