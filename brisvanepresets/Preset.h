#pragma once

// Preset: one preset of the preset tree (folder I<number> of a sub-bank), with the attributes its
// parameter text declared. The aggregated "All" bank lists the same Preset objects as the real
// banks; each carries its origin, the real bank, sub-bank and index it lives at, by which its
// parameter text is found.
//
// Name and index are set before the preset joins a tree and never change afterwards, so any
// thread may read them. Attributes are the one part that changes once the preset is in a tree:
// the instrument adds them when it loads the preset, possibly on the audio thread of one instance
// while another reads them, so they form an append-only list that is added to without a lock.

#include <atomic>
#include <cstddef>
#include <string>

class PresetAttribute;

constexpr std::size_t kMaxAttributeTextLength = 127; // of the key, and of the value
constexpr int kAttributeOk = 0;
constexpr int kErrNotAnAttribute = -1;

class Preset
{
public:
    Preset();
    ~Preset(); // with its attributes
    Preset(const Preset&) = delete;
    Preset& operator=(const Preset&) = delete;

    // kErrNameRefused (the name unchanged) for null or more than kMaxNameLength characters.
    [[nodiscard]] int setName(const char* name);
    const char* getName() const { return mName.c_str(); }
    // Position in its sub-bank; -1 until it is added to one.
    int getIndex() const { return mIndex; }
    // Where the preset lives in the real banks; -1 until the "All" bank was built.
    int getOriginBank() const { return mOriginBank.load(std::memory_order_relaxed); }
    int getOriginSubBank() const { return mOriginSubBank.load(std::memory_order_relaxed); }
    int getOriginIndex() const { return mOriginIndex.load(std::memory_order_relaxed); }

    // Any thread. text is key=value, split at the first "="; key and value may be empty and are
    // cut to kMaxAttributeTextLength characters. kErrNotAnAttribute for no text, an empty one or
    // one without "="; kAttributeOk otherwise, also when the key is already there, whose first
    // value stays.
    int addAttribute(const char* text) const;
    int getAttributeCount() const;
    // In the order added; null outside.
    const PresetAttribute* getAttribute(int i) const;
    bool hasAttribute(const char* key) const;

private:
    friend class SubBank;    // sets the index
    friend class PresetTree; // stamps the origin

    struct AttributeLink;
    // The first of the attribute list: each link is complete before a compare-and-swap makes it
    // the last one, and is never unlinked until the preset goes.
    mutable std::atomic<AttributeLink*> mAttributes{nullptr};
    int mIndex = -1;
    // Stamped while the "All" bank is built, possibly while other threads read the real banks.
    std::atomic<int> mOriginBank{-1};
    std::atomic<int> mOriginSubBank{-1};
    std::atomic<int> mOriginIndex{-1};
    std::string mName;
};
