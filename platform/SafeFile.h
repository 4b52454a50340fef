#pragma once

// Opening the files the instrument reads and writes so that no file can hold it up or lead it
// astray: nothing waits on a pipe or a device, nothing is read that is not a regular file of a
// sane size, and nothing is written through a symbolic link at the file's own name.

#include <cstddef>
#include <string>

namespace platform
{
// The most any file of the instrument holds; a larger one is refused like an unreadable one.
constexpr std::size_t kMaxReadFileBytes = 1 << 20;

// A descriptor open for reading, or -1: the open never waits, and only a regular file of at
// most maxBytes is kept open.
int openRegularForReading(const std::string& path, std::size_t maxBytes = kMaxReadFileBytes);

// A descriptor open for writing (created when missing, emptied unless append), or -1: a
// symbolic link at path is never followed, only a regular file is written, and with exclusive
// the file must not exist yet (how a temporary file is made).
int openRegularForWriting(const std::string& path, bool append, bool exclusive);

// True when path names something that is there but is no regular file (a pipe, a device, a
// folder, a link to one of them) or a file above kMaxReadFileBytes: what openRegularForReading
// refuses although the name exists.
bool existsButIsRefused(const std::string& path);

// Replaces the file at path with exactly bytes: they are written to a new file beside it
// (path followed by kNewFileSuffix, in the same folder and so the same file system), flushed to
// the disk and renamed over path, so that path holds the old bytes or the new ones, never part
// of either. A link at path is replaced, never written through. False, with the reason in why,
// when that could not be done; path then holds what it held, and no new file is left behind.
constexpr const char* kNewFileSuffix = ".new";
bool replaceFileAtomically(const std::string& path, const std::string& bytes, std::string& why);
} // namespace platform
