#pragma once

// PresetAttribute: one key=value attribute of a preset, read from its parameter text. Key and
// value are copies of the texts given; null until set.

#include <optional>
#include <string>

class PresetAttribute
{
public:
    const char* key() const { return mKey ? mKey->c_str() : nullptr; }
    const char* value() const { return mValue ? mValue->c_str() : nullptr; }
    // Null unsets.
    void setKey(const char* key) { assign(mKey, key); }
    void setValue(const char* value) { assign(mValue, value); }

private:
    static void assign(std::optional<std::string>& field, const char* text)
    {
        if (text != nullptr)
            field = text;
        else
            field.reset();
    }

    std::optional<std::string> mKey;
    std::optional<std::string> mValue;
};
