#pragma once

// InstrumentDocument: what an instrument window of the standalone program holds apart from its
// widgets: the instrument's slot and name, the routing the toolbar chose, and the path of the
// ".tess" document the window was saved to or opened from. It writes and reads that document
// and restores the routing it names; the shell adds the dialogs.
//
//     InstrumentDocument window(*Application::instance());
//     if (window.openDocument(path))              // or window.openInstrument("tessaphon")
//         app.openEditor(window.slot(), view);
//     window.selectMidiChannel(3);                // toolbar changes
//     window.save(dialogs);                       // asks for a path only the first time
//     if (!window.isModified() || askTheUser(shell::shellString(shell::kStringUnsavedChanges)))
//         window.closeInstrument();
//
// The document is a row of fields with no header: integers and floats in decimal (the classic
// locale's, whatever the program's) each followed by one blank, and counted fields (the byte
// count as an integer field, then exactly that many raw bytes). In order: the version 1, the
// instrument's registered product name, the MIDI-in port name ("" for every port), the MIDI
// channel, the octave, the key range on (0 or -1), low and high, the names of the first
// channels of the output and the input pair, then the state: 0 and the instrument's chunk, or
// 1, the parameter count n, n floats and the 25-byte program name as a counted field.
//
// A window counts as modified when a routing setter marked its slot, or when its instrument
// now gives other state bytes (chunk, or parameter values and program name) than it gave when
// the document was last written or read, or the instrument opened.
//
// Errors go to the user through platform::messageBox: a document that does not open or does
// not read whole, and a save that fails, show string 105; an instrument that does not load
// shows string 106 (no library) or 105. UI thread only.

#include "Application.h"

#include <array>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// The shell's file dialogs as the document needs them.
class DocumentDialogs
{
public:
    virtual ~DocumentDialogs() = default;
    // The path the user chose in a save-file dialog (kDocumentExtension by default, the
    // overwrite question asked, kDocumentFilter), or "" when cancelled.
    virtual std::string chooseSavePath() = 0;
    virtual void addRecentFile(const std::string& path) = 0;
};

constexpr const char* kDocumentExtension = ".tess";
constexpr const char* kDocumentFilter =
    "tessaphon Standalone Files (*.tess)|*.tess|All Files (*.*)|*.*||";

// A document's fields as read, before anything is loaded.
struct DocumentFields
{
    static constexpr int kChunkForm = 0;
    static constexpr int kParameterForm = 1;
    static constexpr std::size_t kProgramNameBytes = 25;

    int version = 1;
    std::string instrumentName;
    std::string midiInName;
    int midiChannel = 0;
    int octave = 0;
    int rangeOn = 0;
    int rangeLow = 0;
    int rangeHigh = 127;
    std::string outputName;
    std::string inputName;
    int stateForm = kChunkForm; // another value restores no state
    std::string chunk;
    std::vector<float> values;
    std::array<char, kProgramNameBytes> programName{};
};

// The field functions. Readers take the classic locale's digits; they fail (false) on a
// missing or malformed field, a negative count, a count above kMaxCount and bytes that end
// before the count does. Nothing is allocated beyond the bytes actually read.
namespace document
{
constexpr std::size_t kMaxCount = std::size_t(16) << 20;

void writeInt(std::ostream& out, long long value);
void writeFloat(std::ostream& out, float value);
void writeCountedString(std::ostream& out, const std::string& text);
void writeCountedBytes(std::ostream& out, const void* bytes, std::size_t count);

bool readInt(std::istream& in, int& value);
bool readFloat(std::istream& in, float& value);
// The count and the one separator byte after it.
bool readCount(std::istream& in, std::size_t& count);
bool readBytes(std::istream& in, std::size_t count, std::string& bytes);
bool readCountedString(std::istream& in, std::string& text);

// The whole document, or nothing when any field is missing or malformed. The version is not
// checked; the program name's count is read and 25 bytes taken whatever it says.
std::optional<DocumentFields> parseDocument(std::istream& in);
} // namespace document

class InstrumentDocument
{
public:
    explicit InstrumentDocument(Application& app);
    InstrumentDocument(const InstrumentDocument&) = delete;
    InstrumentDocument& operator=(const InstrumentDocument&) = delete;

    int slot() const { return instrumentSlot; } // -1 without an instrument
    const std::string& instrumentName() const { return name; }
    const std::string& documentPath() const { return path; }

    // The routing as the document stores it.
    const std::string& midiInName() const { return fields.midiInName; }
    int midiChannel() const { return fields.midiChannel; }
    int octave() const { return fields.octave; }
    int rangeOn() const { return fields.rangeOn; } // 0 or -1
    int rangeLow() const { return fields.rangeLow; }
    int rangeHigh() const { return fields.rangeHigh; }
    const std::string& outputName() const { return fields.outputName; }
    const std::string& inputName() const { return fields.inputName; }

    // Loads the instrument of that registered product name (the first product for an unknown
    // name; nothing for a name holding "/", "\" or ".."): true, or false after its message.
    // The instrument name is then the product's own.
    bool openInstrument(const std::string& instrument);
    // Unloads the instrument; the window holds none afterwards.
    void closeInstrument();

    // The document of the window's instrument; on success the window counts as saved.
    bool writeDocument(std::ostream& out);
    // Loads the named instrument in place of the window's and restores routing and state:
    // false after its message when the document is malformed or the instrument cannot be
    // loaded; nothing is loaded then.
    bool readDocument(std::istream& in);
    // Stores the path as the document path and reads the file.
    bool openDocument(const std::string& documentPath);
    // Save asks for a path when the window has none; save-as always. The document goes to a
    // temporary file in the same folder, renamed over the old one: a failure shows string 105,
    // keeps the old file and leaves the window modified. False when nothing was saved.
    bool save(DocumentDialogs& dialogs);
    bool saveAs(DocumentDialogs& dialogs);

    // The stored routing handed to the instrument; names the current devices do not offer
    // leave that routing as it was.
    void applyRouting();

    bool isModified();

    // The toolbar's changes: each stores the field and tells the instrument.
    void selectMidiIn(int selection); // 0 every port, else port selection - 1
    void selectMidiChannel(int channel);
    void selectKeyRange(bool on);
    // A low key above the high one drags the high one along, and the other way round.
    void selectLowKey(int low);
    void selectHighKey(int high);
    void selectOctave(int octave);
    void selectOutputPair(int pair);
    void selectInputPair(int pair);

    // The toolbar's selections for the stored names.
    int midiInSelection() const;
    int outputPairSelection() const;
    int inputPairSelection() const;

private:
    std::string documentBytes();
    std::string stateBytes();
    void markSaved();
    bool writeFile(const std::string& target);
    void fail(int stringId) const;

    Application& app;
    int instrumentSlot = -1;
    std::string name;
    std::string path;
    DocumentFields fields; // the routing part
    std::string savedState;
};
