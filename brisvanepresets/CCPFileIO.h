#pragma once

// CCPFileIO: the file access of the preset library and the instrument. Every file they read or
// write (the preset store, the tree cache, the marker files, the MIDI-learn map, a preset's
// parameter text) goes through one of these objects:
//
//     std::unique_ptr<CCPFileIO> file(createFileIO(settings));
//     if (file->openInInstallDir("save/P0/NomPreset", "rb") == kFileOk)
//     {
//         char name[256];
//         if (file->readToken(name, sizeof name) == kFileOk) ...
//         (void)file->close();
//     }
//
// One object serves one operation of its caller and holds at most one open file. Paths of the
// operations "in the install folder" are relative to the folder the registry names, read again
// at every such operation; they are joined to it, so the process's working folder never changes.
// Folder counts, listings, folder removal and the file dialogs go to the support library.
//
// Results are 0 or one of the negative codes below; reads that deliver items answer their count.
// No operation takes a lock: one object belongs to one thread at a time.

#include <cstddef>
#include <string>

class PluginSpecific;

constexpr int kFileOk = 0;
constexpr int kErrOpenFailed = -1;
constexpr int kErrMissingArgument = -14; // or no file, for read and readLine
constexpr int kErrNoFileToClose = -20;
constexpr int kErrNotOpen = -21;   // also: support library, export or dialog failed
constexpr int kErrEndOfFile = -27; // or a short read
constexpr int kErrInstallFolderMissing = -28;
constexpr int kErrShortWrite = -29;

// getState answers.
constexpr int kFileStateOpen = 0;
constexpr int kFileStateClosed = 2;

// Room for one name of a listing, terminator included.
constexpr int kListNameBytes = 256;
using ListNameTable = char (*)[kListNameBytes];

// What readInt and readLong store for a word that is not a number.
constexpr int kNotANumber = -1;

class CCPFileIO
{
public:
    explicit CCPFileIO(PluginSpecific* settings) : mSettings(settings) {}
    virtual ~CCPFileIO() = default;
    CCPFileIO(const CCPFileIO&) = delete;
    CCPFileIO& operator=(const CCPFileIO&) = delete;

    // The open dialog; opens the chosen file for reading ("rb"), and copies its path into
    // outPath when given. A null extension or filter takes the settings' own.
    [[nodiscard]] virtual int openWithDialog(int unused, const char* extension, const char* filter,
                                             std::string* outPath) = 0;
    // The save dialog; opens the chosen file for writing ("wb").
    [[nodiscard]] virtual int saveWithDialog(int unused, const char* extension,
                                             const char* filter) = 0;
    // Opens name, relative to the install folder, with a standard mode text.
    [[nodiscard]] virtual int openInInstallDir(const std::string& name,
                                               const std::string& mode) = 0;
    // Opens path as given.
    [[nodiscard]] virtual int open(const std::string& path, const std::string& mode) = 0;
    // Closes the file; the object can open another afterwards. kErrShortWrite when data
    // still buffered could not be written.
    [[nodiscard]] virtual int close() = 0;
    // count items of size bytes: 0, kErrShortWrite, or kErrNotOpen without a file.
    [[nodiscard]] virtual int write(const void* buffer, std::size_t size, std::size_t count) = 0;
    // count items of size bytes: count, kErrEndOfFile when fewer came (a size of 0 reads
    // none), kErrMissingArgument without a file or buffer.
    [[nodiscard]] virtual int read(void* buffer, std::size_t size, std::size_t count) = 0;
    // Nonzero at the end of the open file, and when no file is open.
    virtual int isEof() = 0;

    // In the install folder; whether the change happened is not reported (only a missing
    // install folder is). A file is never replaced by a renaming, nor a folder deleted as a file.
    [[nodiscard]] virtual int deleteFile(const std::string& name) = 0;
    [[nodiscard]] virtual int makeDir(const std::string& base, const std::string& name) = 0;
    // Removes the folder sub of the install folder and everything in it: the support library's
    // answer, or kErrNotOpen.
    [[nodiscard]] virtual int removeDir(const std::string& sub) = 0;
    [[nodiscard]] virtual int renameFile(const std::string& base, const std::string& oldName,
                                         const std::string& newName) = 0;
    virtual int reservedOpA() = 0;
    virtual int reservedOpB() = 0;

    // The rest of the line, at most max - 1 characters and its line end, terminated; an empty
    // text at the end of the file. kErrMissingArgument without a file, dest, or room.
    [[nodiscard]] virtual int readLine(int max, char* dest) = 0;
    // As readInt.
    [[nodiscard]] virtual int readLong(int* value) = 0;
    // One word, ended by a byte of value 32 or less or 123 or more taken as signed ("{", "|",
    // "}", "~" and every byte from 128 up), converted with "." as the decimal point whatever the
    // locale. kErrEndOfFile, storing nothing, when the file ends before or inside the word.
    [[nodiscard]] virtual int readFloat(float* value) = 0;
    // One decimal integer after white space. A word that is not a number answers 0, stores
    // kNotANumber and stays to be read; kErrEndOfFile at the end of the file.
    [[nodiscard]] virtual int readInt(int* value) = 0;
    // One word ended by white space, into a buffer of size bytes: a longer word is cut to
    // size - 1 bytes and the rest of it skipped. kErrEndOfFile at the end of the file.
    [[nodiscard]] virtual int readToken(char* word, std::size_t size) = 0;
    // Position from the start of the file: kErrNotOpen when it cannot be had.
    [[nodiscard]] virtual int tell(int* position) = 0;
    [[nodiscard]] virtual int seek(long position) = 0;
    virtual int getState() = 0;
    virtual void flush() = 0;

    // Counts and listings of the folder sub of the install folder: a count, kErrNotOpen when
    // the support library, its export or the listing failed, kErrInstallFolderMissing.
    // Symbolic links count as files; "." and ".." are never listed.
    [[nodiscard]] virtual int countFiles(const std::string& sub) = 0;
    [[nodiscard]] virtual int countDirs(const std::string& sub) = 0;
    // At most max names into names: the number written; kErrMissingArgument for no table.
    [[nodiscard]] virtual int fileList(const std::string& sub, int max, ListNameTable names) = 0;
    [[nodiscard]] virtual int dirList(const std::string& sub, int max, ListNameTable names) = 0;
    [[nodiscard]] virtual int allList(const std::string& sub, int max, ListNameTable names) = 0;

protected:
    PluginSpecific* mSettings; // owned by the instrument; outlives every file object
};

// A new file object in the closed state; the caller deletes it.
CCPFileIO* createFileIO(PluginSpecific* settings);
