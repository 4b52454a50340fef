#pragma once

// Records every message box for its life instead of showing it, and answers OK.

#include <string>
#include <vector>

struct RecordedBox
{
    std::string text;
    std::string caption;
    int buttons;
};

class MessageBoxRecorder
{
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder(); // the default handler again
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<RecordedBox>& boxes() const { return recorded; }
    int count(const std::string& caption) const;
    void clear() { recorded.clear(); }

private:
    static int record(void* user, const char* text, const char* caption, int buttons);
    std::vector<RecordedBox> recorded;
};
