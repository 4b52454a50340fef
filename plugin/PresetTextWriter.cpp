/*
 * Builds the text in memory in three passes: the name and attribute lines, one pair for each table
 * row that has a key, then the modulation triplets that the table does not cover. The store's key
 * query supplies the first group of pairs, while the triplets are read straight from their slots.
 */
#include "PresetTextWriter.h"

#include "ProgramStore.h"
#include "parameters/ParameterTable.h"
#include "parameters/ProgramRecord.h"

#include <charconv>
#include <cstdio>

namespace
{
constexpr int kValueDigits = 9; // enough for every float to come back as it was
constexpr int kFirstKeylessTriplet = 7;
constexpr const char* kTripletSuffixes[] = {"OUTPUT", "INPUT", "AMOUNT"};

void appendPair(std::string& text, const char* key, float value)
{
    // Nine digits with sign, point and exponent, such as -1.17549435e-38, take 15 characters, so
    // the conversion always fits and its error code needs no check.
    char digits[32];
    // to_chars ignores the locale: the decimal point is always ".".
    const auto written = std::to_chars(digits, digits + sizeof digits, value,
                                       std::chars_format::general, kValueDigits);
    text += key;
    text += ' ';
    text.append(digits, written.ptr);
    text += '\n';
}
} // namespace

std::string writePresetText(const char* name, const std::vector<std::string>& attributes,
                            const ProgramStore& program)
{
    std::string text = "Nom ";
    text += name;
    text += '\n';
    for (const std::string& attribute : attributes)
        text += "@ATTR " + attribute + "\n";
    const ParameterInfo* rows = parameterRows();
    for (int r = 0; r < kParameterCount; ++r)
    {
        const int32_t id = rows[r].id;
        const bool host = id < kNumParameters;
        // Cleared for each row: a parameter without a key leaves it untouched, and the previous
        // row's key would otherwise be written twice.
        char key[64] = "";
        char label[8];
        float value = 0.0f;
        (void)program.getParameterKey(host ? id : id - kFirstInternalParameter, host, key,
                                      sizeof key, value, label, sizeof label);
        if (key[0] != '\0')
            appendPair(text, key, value);
    }
    // The modulation triplets beyond the six slots have keys but no parameter.
    for (int triplet = kFirstKeylessTriplet; triplet <= kModulationTriplets; ++triplet)
    {
        // The field number picks both the suffix and the TripletField, so their orders must agree:
        // triplet 7, field 0 gives MODULATION07_OUTPUT.
        for (int field = 0; field < 3; ++field)
        {
            char key[32];
            std::snprintf(key, sizeof key, "MODULATION%02d_%s", triplet, kTripletSuffixes[field]);
            appendPair(text, key,
                       loadValue(program.current(),
                                 tripletSlot(triplet, static_cast<TripletField>(field))));
        }
    }
    return text;
}
