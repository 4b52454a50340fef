/*
 * Keeps a preset's name and its attributes, the latter in a linked list that grows at the tail
 * without a lock. addAttribute parses the text, walks the links for the key and appends with a
 * compare-and-swap; the readers walk the same links with acquire loads, so a link they reach is
 * seen complete.
 */
#include "Preset.h"

#include "PresetAttribute.h"
#include "PresetNames.h"

#include <algorithm>
#include <cstring>

struct Preset::AttributeLink
{
    PresetAttribute attribute;
    std::atomic<AttributeLink*> next{nullptr};
};

namespace
{
bool hasKey(const PresetAttribute& attribute, const std::string& key)
{
    return attribute.key() != nullptr && key == attribute.key();
}
} // namespace

Preset::Preset() : mName("Preset?") {}

Preset::~Preset()
{
    // No other thread may use the preset any more: the links are freed without any guard against
    // readers.
    AttributeLink* link = mAttributes.load(std::memory_order_acquire);
    while (link != nullptr)
    {
        AttributeLink* next = link->next.load(std::memory_order_acquire);
        delete link;
        link = next;
    }
}

int Preset::setName(const char* name)
{
    return assignName(mName, name);
}

int Preset::addAttribute(const char* text) const
{
    const char* equals = text != nullptr ? std::strchr(text, '=') : nullptr;
    if (equals == nullptr)
        return kErrNotAnAttribute;
    // The split is at the first equals sign, so size=3=4 gives the key size and the value 3=4.
    const std::string key(text, std::min<std::size_t>(equals - text, kMaxAttributeTextLength));
    const std::string value(equals + 1, std::min(std::strlen(equals + 1), kMaxAttributeTextLength));

    AttributeLink* added = nullptr;
    std::atomic<AttributeLink*>* slot = &mAttributes;
    AttributeLink* link = slot->load(std::memory_order_acquire);
    for (;;)
    {
        // Every link that is there, or that another thread appends meanwhile, is checked for
        // the key before this one can become the last.
        while (link != nullptr)
        {
            if (hasKey(link->attribute, key))
            {
                // Null unless a swap was lost earlier; then it is the unpublished link, which no
                // other thread has seen and can be deleted.
                delete added;
                return kAttributeOk;
            }
            slot = &link->next;
            link = slot->load(std::memory_order_acquire);
        }
        // Created once and kept across retries, so a lost swap costs no second allocation.
        if (added == nullptr)
        {
            added = new AttributeLink;
            added->attribute.setKey(key.c_str());
            added->attribute.setValue(value.c_str());
        }
        // On failure link becomes what another thread appended, and the walk goes on from it.
        if (slot->compare_exchange_strong(link, added, std::memory_order_acq_rel,
                                          std::memory_order_acquire))
            return kAttributeOk;
    }
}

int Preset::getAttributeCount() const
{
    int count = 0;
    for (const AttributeLink* link = mAttributes.load(std::memory_order_acquire); link != nullptr;
         link = link->next.load(std::memory_order_acquire))
        ++count;
    // Already a lower bound when it returns, since another thread may append meanwhile; the list
    // never shrinks.
    return count;
}

const PresetAttribute* Preset::getAttribute(int i) const
{
    if (i < 0)
        return nullptr;
    const AttributeLink* link = mAttributes.load(std::memory_order_acquire);
    for (; link != nullptr && i > 0; --i)
        link = link->next.load(std::memory_order_acquire);
    // The address stays valid until the preset is destroyed, because appending moves no link.
    return link != nullptr ? &link->attribute : nullptr;
}

bool Preset::hasAttribute(const char* key) const
{
    if (key == nullptr)
        return false;
    const std::string wanted(key);
    for (const AttributeLink* link = mAttributes.load(std::memory_order_acquire); link != nullptr;
         link = link->next.load(std::memory_order_acquire))
    {
        if (hasKey(link->attribute, wanted))
            return true;
    }
    return false;
}
