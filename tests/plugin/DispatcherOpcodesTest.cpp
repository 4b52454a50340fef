// The dispatcher of tessaphon.so, asked as a host asks it: every opcode the instrument answers,
// with the answer and, for the text queries, the text it writes.

#include "OfflineHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace
{
// What one dispatcher call gave back. The text is copied into a string, so it outlives the buffer
// the query wrote to.
struct Answer
{
    VstIntPtr result;
    std::string text = ""; // what a text query wrote; empty for the others
};

// A text query into a buffer that holds a mark, so that a query that writes nothing shows.
Answer textOf(OfflineHost& host, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0)
{
    char buffer[256];
    std::memset(buffer, 0, sizeof buffer);
    // An opcode that leaves the buffer alone comes back as "unwritten", which the row for
    // effGetProgramNameIndexed 1 expects. One that writes an empty string comes back as "", as
    // effGetParamDisplay does, so the two cases stay apart.
    std::strcpy(buffer, "unwritten");
    const VstIntPtr result = host.dispatch(opcode, index, value, buffer);
    // The last byte is forced to zero so that building the string stops inside the buffer even
    // when a query has filled it to the end.
    buffer[sizeof buffer - 1] = 0;
    return {result, buffer};
}

// For opcodes whose whole answer is the return value: no buffer is passed, and the text stays
// empty and is not compared.
Answer numberOf(OfflineHost& host, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0)
{
    return {host.dispatch(opcode, index, value), ""};
}
} // namespace

TEST(DispatcherOpcodes, EachOpcodeTheInstrumentAnswersGivesItsAnswer)
{
    OfflineHost host;
    ASSERT_TRUE(host.load(tessaphonModulePath())) << host.error();
    // The rows' lambdas capture these locals by reference and run only in the loop below, so they
    // must stay in scope until it ends. The pin starts zeroed, which makes its label an empty
    // string until a query writes it.
    VstPinProperties pin{};
    void* chunk = nullptr;
    VstEvents events{};
    // The capability names are writable arrays because dispatch takes a plain pointer, to which a
    // string literal does not convert. The instrument answers 1 for the one it can do and -1 for
    // the one it cannot.
    char capability[] = "receiveVstMidiEvent";
    char otherCapability[] = "sendVstEvents";
    const struct
    {
        const char* what;
        // Holding the call in a function delays it until the loop has set its trace, so a failure
        // names the opcode. The rows share one loaded module and run from top to bottom.
        std::function<Answer()> ask;
        VstIntPtr result;
        const char* text; // null: not a text query
    } rows[] = {
        {"effGetProgram", [&] { return numberOf(host, effGetProgram); }, 0, nullptr},
        {"effGetProgramName", [&] { return textOf(host, effGetProgramName); }, 0, "defaut"},
        {"effGetParamLabel", [&] { return textOf(host, effGetParamLabel, 26); }, 0, " "},
        // No value text for the host: the display texts are the editor's.
        {"effGetParamDisplay", [&] { return textOf(host, effGetParamDisplay, 26); }, 0, ""},
        {"effGetParamName 33", [&] { return textOf(host, effGetParamName, 33); }, 0, "DecVca"},
        {"effGetParamName 42", [&] { return textOf(host, effGetParamName, 42); }, 0, "param 42"},
        {"effGetParamName -1", [&] { return textOf(host, effGetParamName, -1); }, 0, "def"},
        {"effGetVu", [&] { return numberOf(host, effGetVu); }, 16383, nullptr},
        {"effGetChunk",
         [&] {
             // The instrument puts the address of its data in chunk and returns the size, 740
             // bytes. Only the size is compared here.
             return Answer{host.dispatch(effGetChunk, 0, 0, &chunk), ""};
         },
         740, nullptr},
        {"effProcessEvents", [&] { return Answer{host.dispatch(effProcessEvents, 0, 0, &events)}; },
         1, nullptr},
        {"effCanBeAutomated", [&] { return numberOf(host, effCanBeAutomated, 0); }, 1, nullptr},
        {"effGetProgramNameIndexed 0", [&] { return textOf(host, effGetProgramNameIndexed, 0); }, 1,
         "defaut"},
        {"effGetProgramNameIndexed 1", [&] { return textOf(host, effGetProgramNameIndexed, 1); }, 0,
         "unwritten"},
        {"effCopyProgram 0", [&] { return numberOf(host, effCopyProgram, 0); }, 1, nullptr},
        {"effCopyProgram 1", [&] { return numberOf(host, effCopyProgram, 1); }, 0, nullptr},
        {"effGetOutputProperties 1",
         [&] {
             // A braced list is evaluated from left to right, so the dispatch fills the pin before
             // its label is read. With the two swapped, the label would still be the empty one.
             return Answer{host.dispatch(effGetOutputProperties, 1, 0, &pin), pin.label};
         },
         1, "tessaphon 2"},
        {"effGetOutputProperties 2",
         [&] { return Answer{host.dispatch(effGetOutputProperties, 2, 0, &pin)}; }, 0, nullptr},
        {"effGetInputProperties 0",
         [&] { return Answer{host.dispatch(effGetInputProperties, 0, 0, &pin)}; }, 0, nullptr},
        {"effGetPlugCategory", [&] { return numberOf(host, effGetPlugCategory); },
         kPlugCategUnknown, nullptr},
        {"effGetEffectName", [&] { return textOf(host, effGetEffectName); }, 1, "tessaphon"},
        {"effGetVendorString", [&] { return textOf(host, effGetVendorString); }, 1, "Brisvane"},
        {"effGetProductString", [&] { return textOf(host, effGetProductString); }, 1,
         "Tessaphon Varo"},
        {"effGetVendorVersion", [&] { return numberOf(host, effGetVendorVersion); }, 1600, nullptr},
        {"effCanDo receiveVstMidiEvent",
         [&] { return Answer{host.dispatch(effCanDo, 0, 0, capability)}; }, 1, nullptr},
        {"effCanDo sendVstEvents",
         [&] { return Answer{host.dispatch(effCanDo, 0, 0, otherCapability)}; }, -1, nullptr},
        {"effGetVstVersion", [&] { return numberOf(host, effGetVstVersion); }, 2400, nullptr},
        {"effGetCurrentMidiProgram", [&] { return numberOf(host, effGetCurrentMidiProgram); }, -1,
         nullptr},
        {"effGetMidiProgramName", [&] { return numberOf(host, effGetMidiProgramName); }, 0,
         nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        const Answer answer = row.ask();
        EXPECT_EQ(answer.result, row.result);
        // Rows without an expected text skip the comparison. Where there is one, a std::string is
        // compared with it, so the characters count and not the addresses.
        if (row.text != nullptr)
        {
            EXPECT_EQ(answer.text, row.text);
        }
    }
}
