/*
 * Searches the recorded texts from the newest back, or joins them; a found pointer lasts until
 * texts grows or is cleared.
 */
#include "RecordingContext.h"

const CTextRecord* RecordingContext::findText(const std::string& text) const
{
    for (auto it = texts.rbegin(); it != texts.rend(); ++it)
        if (it->text == text)
            return &*it;
    return nullptr;
}

std::string RecordingContext::allText() const
{
    std::string all;
    for (const CTextRecord& t : texts)
        all += t.text + "\n";
    return all;
}
