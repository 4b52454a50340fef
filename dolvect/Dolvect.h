#pragma once

// libDolvect.so, the support library: folder listings and counts, folder removal, file dialogs
// and messages. The instrument never links it: it loads the library for each call through
// HelperLibrary and looks these exports up by name, so a missing library costs one feature, not
// the instrument. This header gives the exports' types to both sides.
//
// Safety contract, which callers rely on:
// - a listing or count covers the direct entries of one folder and never holds "." or "..";
// - an entry is a folder only when it is a real folder: a symbolic link, even to a folder,
//   counts as a file;
// - a listing writes at most `max` names, none when max is 0 or less, each cut to 255 bytes
//   and terminated, in byte order;
// - RemoveDir never follows a link and never leaves the folder it was given (nor its file
//   system);
// - a failure answers kDolvectFailed (all bits set).
//
// The file dialogs are the desktop's (FileDialogs.h), "cancelled" where there is none; a
// message shows as a small modal window on the X display, or goes to stderr without one; a
// question is asked in a window of its own on the display, and where there is none, answers
// Cancel.

#include <cstdint>

constexpr int kDolvectNameBytes = 256;
constexpr int kDolvectFailed = -1;

// ShowDialog's kinds: a message with one button (the preset bar's, the version box), and a
// question with the buttons OK and Cancel, which answers the one pressed.
constexpr int kDolvectMessage = 1;
constexpr int kDolvectVersionBox = 2;
constexpr int kDolvectQuestion = 3;
constexpr int kDolvectAnswerOk = 1;
constexpr int kDolvectAnswerCancel = 2;

// What a file dialog answers: the chosen file's folder and its full path; the texts belong to
// the library and stay valid until its next dialog or until it is released.
struct DolvectDialogAnswer
{
    const char* folder;
    const char* path;
};

using DolvectNameTable = char (*)[kDolvectNameBytes];

extern "C"
{
    using DolvectFileDialog = const DolvectDialogAnswer* (*)(const char* extension,
                                                             const char* filter);
    using DolvectCount = int (*)(const char* folder);
    using DolvectList = int (*)(const char* folder, int max, DolvectNameTable names);
    using DolvectRemove = int (*)(const char* folder, int wholeTree);
    using DolvectShowDialog = int (*)(int kind, const char* title, const char* text,
                                      const char* button, int extra);
}

#define DOLVECT_EXPORT __attribute__((visibility("default")))

extern "C"
{
    // Null: cancelled (always, here).
    DOLVECT_EXPORT const DolvectDialogAnswer* ShowOpenDialogEx(const char* extension,
                                                               const char* filter);
    DOLVECT_EXPORT const DolvectDialogAnswer* ShowSaveDialogEx(const char* extension,
                                                               const char* filter);

    // Numbers of files and of sub-folders directly in folder.
    DOLVECT_EXPORT int GetNbFiles(const char* folder);
    DOLVECT_EXPORT int GetNbDir(const char* folder);

    // Names of the files, the sub-folders, or both, directly in folder: the number written.
    DOLVECT_EXPORT int GetFileList(const char* folder, int max, DolvectNameTable names);
    DOLVECT_EXPORT int GetDirList(const char* folder, int max, DolvectNameTable names);
    DOLVECT_EXPORT int GetAllList(const char* folder, int max, DolvectNameTable names);

    // With wholeTree nonzero removes folder and everything in it, else only an empty folder.
    // 0 when it is gone.
    DOLVECT_EXPORT int RemoveDir(const char* folder, int wholeTree);

    // Shows a message with one button and answers 0 once it is dismissed; for kDolvectQuestion
    // asks with OK and Cancel and answers kDolvectAnswerOk or kDolvectAnswerCancel.
    DOLVECT_EXPORT int ShowDialog(int kind, const char* title, const char* text, const char* button,
                                  int extra);
}
