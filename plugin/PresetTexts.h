#pragma once

// PresetTexts: the parameter texts of every preset in the real banks of a preset tree, read
// ahead. A load on the audio thread reads its preset from here, because it may open no file;
// the tree's own presets stay as they are.
//
// Reading the texts ahead also gives each preset the attributes its text declares ("@ATTR"), as
// its load would: a load on the audio thread then has nothing to add (the first value of an
// attribute stays, so adding it again would change nothing anyway).

#include <memory>
#include <string>
#include <vector>

class CCPFileIO;
class PresetTree;

class PresetTexts
{
public:
    // Every text the tree's real banks hold, as it stands now. Reads files: not on the audio
    // thread.
    static std::unique_ptr<PresetTexts> read(const PresetTree& tree);

    // The text of the preset at that place of the real banks; null when it did not open.
    const std::string* find(int bank, int subBank, int preset) const;

private:
    struct Text
    {
        bool opened = false;
        std::string bytes;
    };
    std::vector<std::vector<std::vector<Text>>> texts; // by bank, sub-bank and preset

public:
    // Presets of the tree whose text did not open or was refused.
    int missing = 0;
};

// The rest of an open file, whole, read in blocks: false when it holds more than the 1 MiB a
// parameter text may hold (the text is then refused like one that does not open). Reads files:
// not on the audio thread.
bool readWholeFile(CCPFileIO& file, std::string& bytes);
