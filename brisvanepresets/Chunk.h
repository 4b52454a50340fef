#pragma once

// Chunk: the codec of the tree cache. The cache file is a flat run of chunks, each
//
//     offset 0   4 bytes    tag: four characters, no terminator
//            4   2 bytes    length of the data: unsigned, high byte first
//            6   length     data: text without terminator, at most kMaxChunkData bytes
//
// One Chunk writes or reads one chunk at a time through the file it is attached to, which it
// does not own. The byte order is fixed by the format, not by the machine.
//
//     Chunk chunk;
//     (void)chunk.attach(file);                   // an open CCPFileIO
//     chunk.setTag("NBBK");
//     chunk.setData("01", 2);
//     chunk.write();
//
// A reader relies on the fixed order of the chunks: read does not compare the tag it finds with
// the one it expects.

#include <cstddef>
#include <cstdint>
#include <string>

class CCPFileIO;

constexpr std::size_t kChunkTagBytes = 4;
constexpr std::size_t kChunkHeaderBytes = kChunkTagBytes + 2;
constexpr std::size_t kMaxChunkData = 512;

constexpr int kChunkOk = 0;
constexpr int kErrNoChunkFile = -1; // also: a null argument
constexpr int kErrChunkReadShort = -2;
constexpr int kErrChunkWriteFailed = -3;
constexpr int kErrCacheCountBelowOne = -5; // the cache reader's: a count below 1
constexpr int kErrChunkTooLong = -6;
constexpr int kErrChunkFileNotOpen = -8;

class Chunk
{
public:
    Chunk();

    // The first four characters of tag (fewer when it is shorter): kErrNoChunkFile for null.
    int setTag(const char* tag);
    // kErrNoChunkFile for null, kErrChunkTooLong above kMaxChunkData (the chunk unchanged).
    int setData(const char* data, uint16_t length);
    // kErrNoChunkFile for null; kErrChunkFileNotOpen when the file is not open, though it stays
    // attached all the same.
    int attach(CCPFileIO* file);

    // Tag, length and data: kErrNoChunkFile without a file, kErrChunkWriteFailed as soon as one
    // part cannot be written.
    int write();
    // Tag, length and data: kErrNoChunkFile without a file; kErrChunkTooLong for a length above
    // kMaxChunkData, the data then left unread; kErrChunkReadShort when a part comes short, and
    // for data of length 0.
    int read(const char* expectedTag);

    // The data as text: kErrNoChunkFile for null.
    int getData(std::string* out) const;
    // The decimal integer the data begins with (after white space, with its sign): kChunkOk.
    // Data that holds no number leaves value as it was; values beyond int saturate.
    int getInt(int* value) const;

    std::string tag() const { return std::string(mTag, kChunkTagBytes); }
    uint16_t length() const { return mLength; }

private:
    char mTag[kChunkTagBytes];
    uint16_t mLength = 0;
    unsigned char mIoBuffer[kChunkHeaderBytes]; // tag and length on their way to or from the file
    CCPFileIO* mFile = nullptr;                 // not owned
    char mData[kMaxChunkData + 1];              // and a terminator
};
