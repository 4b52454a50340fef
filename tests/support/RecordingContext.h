#pragma once

// The log of what the contexts of one frame draw: every text with its font, size, style,
// colour and rectangle, and every bitmap blit with its id, mode, source offset and destination.
//
//     RecordingContext log;
//     frame.setDrawObserver(&log);

#include "CDrawContext.h"

#include <string>
#include <vector>

class RecordingContext : public CDrawObserver
{
public:
    void textDrawn(const CTextRecord& record) override { texts.push_back(record); }
    void bitmapDrawn(const CBlitRecord& record) override { blits.push_back(record); }
    void clear()
    {
        texts.clear();
        blits.clear();
    }

    // The last text drawn with exactly these characters, or null.
    const CTextRecord* findText(const std::string& text) const;
    // Every text in the order drawn, one per line.
    std::string allText() const;

    std::vector<CTextRecord> texts;
    std::vector<CBlitRecord> blits;
};
