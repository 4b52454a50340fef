#pragma once

// CWinFileIO: the one implementation of CCPFileIO, on standard buffered files and the standard
// file-system calls. The install folder comes from the registry store at every operation that
// needs it; the support library is loaded for each call that needs it and released after.

#include "CCPFileIO.h"

#include <cstdio>
#include <string>

class CWinFileIO : public CCPFileIO
{
public:
    explicit CWinFileIO(PluginSpecific* settings);
    ~CWinFileIO() override; // closes a file left open

    int openWithDialog(int unused, const char* extension, const char* filter,
                       std::string* outPath) override;
    int saveWithDialog(int unused, const char* extension, const char* filter) override;
    int openInInstallDir(const std::string& name, const std::string& mode) override;
    int open(const std::string& path, const std::string& mode) override;
    int close() override;
    int write(const void* buffer, std::size_t size, std::size_t count) override;
    int read(void* buffer, std::size_t size, std::size_t count) override;
    int isEof() override;
    int deleteFile(const std::string& name) override;
    int makeDir(const std::string& base, const std::string& name) override;
    int removeDir(const std::string& sub) override;
    int renameFile(const std::string& base, const std::string& oldName,
                   const std::string& newName) override;
    int reservedOpA() override { return 0; }
    int reservedOpB() override { return 0; }
    int readLine(int max, char* dest) override;
    int readLong(int* value) override;
    int readFloat(float* value) override;
    int readInt(int* value) override;
    int readToken(char* word, std::size_t size) override;
    int tell(int* position) override;
    int seek(long position) override;
    int getState() override { return mState; }
    void flush() override;
    int countFiles(const std::string& sub) override;
    int countDirs(const std::string& sub) override;
    int fileList(const std::string& sub, int max, ListNameTable names) override;
    int dirList(const std::string& sub, int max, ListNameTable names) override;
    int allList(const std::string& sub, int max, ListNameTable names) override;

    // The install folder: 0, kErrMissingArgument for no dest, or kErrInstallFolderMissing after
    // the install error box when the registry names no absolute path of an existing folder.
    [[nodiscard]] int getInstallDir(std::string* dest);
    // Renames from over to, both in the install folder, replacing a file that bears the name
    // to in one step: a reader opens the old file or the new one, never neither. 0,
    // kErrOpenFailed when it was not renamed, or kErrInstallFolderMissing.
    [[nodiscard]] int replaceFile(const std::string& from, const std::string& to);

private:
    int openFile(const std::string& path, const char* mode);
    int inInstallDir(const std::string& relative, std::string& path);
    // Loads the support library, finds the folder sub of the install folder, looks up the
    // export and calls it, in that order; the first failure gives its code.
    template <typename Function, typename Call>
    int callSupport(const char* exportName, const std::string& sub, Call call);
    int countWith(const char* exportName, const std::string& sub);
    int listWith(const char* exportName, const std::string& sub, int max, ListNameTable names);
    int fileDialog(const char* exportName, const char* extension, const char* filter,
                   const char* mode, std::string* outPath);

    std::FILE* mFile = nullptr;
    int mState = kFileStateClosed;
};

// The install folder as getInstallDir finds it, without the install error box: for callers that
// only try whether it is there. 0, kErrMissingArgument, or kErrInstallFolderMissing.
[[nodiscard]] int findInstallDir(PluginSpecific* settings, std::string* dest);
