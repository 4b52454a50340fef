/*
 * Turns a window's instrument, routing and state into a document's bytes and back again. Saving
 * builds all the bytes in memory before any output is touched, and loading parses the whole
 * document into DocumentFields before any instrument is loaded. The routing lives in `fields` and
 * is pushed to the instrument by applyRouting or the select methods, while the sound state stays
 * in the instrument and is asked for when needed. markSaved takes the snapshot that isModified
 * later compares against, so it has to be the last step of each load or save.
 */
#include "InstrumentDocument.h"

#include "MessageBox.h"
#include "RegisteredProducts.h"
#include "ShellStrings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <istream>
#include <limits>
#include <locale>
#include <ostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace document
{
// The trailing blank ends the number, so a digit at the start of the next field cannot run into
// it.
void writeInt(std::ostream& out, long long value)
{
    out << value << ' ';
}

// A stream's default precision keeps six significant digits: 0.1234567 is written as 0.123457.
void writeFloat(std::ostream& out, float value)
{
    out << value << ' ';
}

// No blank follows the bytes, so the next field starts right after them: "abc" and then the
// integer 7 give "3 abc7 ". An empty field is just "0 ".
void writeCountedBytes(std::ostream& out, const void* bytes, std::size_t count)
{
    writeInt(out, static_cast<long long>(count));
    if (count > 0)
        out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
}

void writeCountedString(std::ostream& out, const std::string& text)
{
    writeCountedBytes(out, text.data(), text.size());
}

// Reads through a wider type so that a number outside int's range is refused instead of cut down.
// `value` is untouched on failure. The blank after the number stays in the stream, and the next
// formatted read skips it.
bool readInt(std::istream& in, int& value)
{
    long long read = 0;
    if (!(in >> read) || read < std::numeric_limits<int>::min() ||
        read > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(read);
    return true;
}

bool readFloat(std::istream& in, float& value)
{
    return static_cast<bool>(in >> value);
}

bool readCount(std::istream& in, std::size_t& count)
{
    long long read = 0;
    if (!(in >> read) || read < 0 || static_cast<unsigned long long>(read) > kMaxCount)
        return false;
    // Takes exactly one byte rather than skipping white space, because the counted bytes may
    // themselves begin with blanks. A count of 0 needs its separator too: a stream that ends right
    // after the digit fails.
    if (in.get() == std::istream::traits_type::eof())
        return false;
    count = static_cast<std::size_t>(read);
    return true;
}

// A count of 100000 is read as 65536 bytes and then 34464. On failure `bytes` holds a partial,
// padded result that callers must not use.
bool readBytes(std::istream& in, std::size_t count, std::string& bytes)
{
    // In steps, so that a count beyond the end allocates no more than the bytes there are.
    constexpr std::size_t kStep = 64 * 1024;
    bytes.clear();
    while (bytes.size() < count)
    {
        const std::size_t at = bytes.size();
        const std::size_t step = std::min(kStep, count - at);
        bytes.resize(at + step);
        in.read(&bytes[at], static_cast<std::streamsize>(step));
        if (static_cast<std::size_t>(in.gcount()) != step)
            return false;
    }
    return true;
}

bool readCountedString(std::istream& in, std::string& text)
{
    std::size_t count = 0;
    return readCount(in, count) && readBytes(in, count, text);
}

namespace
{
// `stateForm` must already be read, as it decides what follows. A form that is neither chunk nor
// parameters succeeds without reading further.
bool readState(std::istream& in, DocumentFields& f)
{
    if (f.stateForm == DocumentFields::kChunkForm)
        return readCountedString(in, f.chunk);
    if (f.stateForm != DocumentFields::kParameterForm)
        return true;
    int count = 0;
    if (!readInt(in, count) || count < 0 || static_cast<std::size_t>(count) > kMaxCount)
        return false;
    for (int i = 0; i < count; ++i)
    {
        float value = 0.0f;
        if (!readFloat(in, value))
            return false;
        // Grows value by value with no reserve for `count`, so a large count in a short document
        // fails at the first missing float without a large allocation.
        f.values.push_back(value);
    }
    // The name's count says 25; 25 bytes are taken whatever it says.
    int nameCount = 0;
    std::string nameBytes;
    if (!readInt(in, nameCount) || in.get() == std::istream::traits_type::eof() ||
        !readBytes(in, DocumentFields::kProgramNameBytes, nameBytes))
        return false;
    // readBytes succeeded, so there are exactly 25 bytes and the copy fills the array without
    // passing its end.
    std::copy(nameBytes.begin(), nameBytes.end(), f.programName.begin());
    return true;
}

// The && chain runs left to right and stops at the first failure, so its order is the document's
// field order and must match documentBytes.
bool readFields(std::istream& in, DocumentFields& f)
{
    return readInt(in, f.version) && readCountedString(in, f.instrumentName) &&
           readCountedString(in, f.midiInName) && readInt(in, f.midiChannel) &&
           readInt(in, f.octave) && readInt(in, f.rangeOn) && readInt(in, f.rangeLow) &&
           readInt(in, f.rangeHigh) && readCountedString(in, f.outputName) &&
           readCountedString(in, f.inputName) && readInt(in, f.stateForm) && readState(in, f);
}
} // namespace

std::optional<DocumentFields> parseDocument(std::istream& in)
{
    const std::locale old = in.imbue(std::locale::classic());
    DocumentFields f;
    const bool whole = readFields(in, f);
    // The caller's stream gets its own locale back whether or not the fields were read whole.
    in.imbue(old);
    if (!whole)
        return std::nullopt;
    return f;
}
} // namespace document

namespace
{
// `nameOf` picks which of the Application's device lists is searched. When two devices share a
// name the first one wins; -1 means none has it.
int positionOf(const std::string& name, int count, std::string (Application::*nameOf)(int) const,
               const Application& app)
{
    for (int i = 0; i < count; ++i)
    {
        if ((app.*nameOf)(i) == name)
            return i;
    }
    return -1;
}

// "a.tess" gives ".", "/a.tess" gives "/" and "/x/a.tess" gives "/x".
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// One write may take only part of the bytes, so the loop goes on from `done`. An interrupted call
// is repeated; a result of 0 counts as failure, since repeating it could loop forever.
bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
} // namespace

InstrumentDocument::InstrumentDocument(Application& application) : app(application) {}

void InstrumentDocument::fail(int stringId) const
{
    platform::messageBox(shell::shellString(stringId),
                         shell::shellString(shell::kStringApplicationTitle),
                         platform::kMessageBoxOk);
}

// The new instrument is loaded before the old one is unloaded, so both exist for a moment and a
// failed load leaves the old one in its slot.
bool InstrumentDocument::openInstrument(const std::string& instrument)
{
    const int loaded = app.loadInstrument(instrument);
    name = instrument;
    if (loaded < 0)
    {
        fail(loaded == -100 || loaded == VstInstrument::kErrNoLibrary
                 ? shell::kStringLibraryNotFound
                 : shell::kStringFileNotFound);
        return false;
    }
    closeInstrument();
    // Has to follow closeInstrument, which unloads whatever slot is stored here and then sets it
    // to -1.
    instrumentSlot = loaded;
    // Documents name the product that was loaded, never what they were given.
    if (const RegisteredProduct* product = findRegisteredProduct(instrument))
        name = product->productName;
    fields = DocumentFields{};
    markSaved();
    return true;
}

// May be called again without an instrument: the slot is then -1 and nothing is unloaded. The
// name, path and routing fields stay.
void InstrumentDocument::closeInstrument()
{
    if (instrumentSlot >= 0)
        app.unloadInstrument(instrumentSlot);
    instrumentSlot = -1;
    savedState.clear();
}

std::string InstrumentDocument::documentBytes()
{
    using namespace document;
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // The version is always written as 1, also when the document that was read carried another
    // number.
    writeInt(out, 1);
    writeCountedString(out, name);
    writeCountedString(out, fields.midiInName);
    writeInt(out, fields.midiChannel);
    writeInt(out, fields.octave);
    writeInt(out, fields.rangeOn);
    writeInt(out, fields.rangeLow);
    writeInt(out, fields.rangeHigh);
    writeCountedString(out, fields.outputName);
    writeCountedString(out, fields.inputName);
    if (app.hasChunk(instrumentSlot))
    {
        writeInt(out, DocumentFields::kChunkForm);
        void* chunk = nullptr;
        const VstIntPtr size = app.getChunk(instrumentSlot, &chunk);
        // A null pointer or a size of 0 or less becomes an empty counted field, which still reads
        // back as a whole document.
        writeCountedBytes(out, chunk, chunk != nullptr && size > 0 ? std::size_t(size) : 0);
    }
    else
    {
        writeInt(out, DocumentFields::kParameterForm);
        const int count = app.getParameterCount(instrumentSlot);
        writeInt(out, count);
        for (int i = 0; i < count; ++i)
            writeFloat(out, app.getParameter(instrumentSlot, i));
        std::array<char, DocumentFields::kProgramNameBytes> programName{};
        app.getProgramName(instrumentSlot, programName.data());
        writeCountedBytes(out, programName.data(), programName.size());
    }
    return out.str();
}

std::string InstrumentDocument::stateBytes()
{
    // Exact bytes, not the document's six digits: any change of a value counts.
    std::string state;
    if (app.hasChunk(instrumentSlot))
    {
        void* chunk = nullptr;
        const VstIntPtr size = app.getChunk(instrumentSlot, &chunk);
        // The leading word keeps the two forms apart, so a chunk never compares equal to a row of
        // parameters.
        state = "chunk";
        if (chunk != nullptr && size > 0)
            state.append(static_cast<const char*>(chunk), std::size_t(size));
        return state;
    }
    state = "parameters";
    const int count = app.getParameterCount(instrumentSlot);
    for (int i = 0; i < count; ++i)
    {
        const float value = app.getParameter(instrumentSlot, i);
        // Comparing raw bytes catches changes the document's text would hide: 0.5 and 0.5000001
        // both print as 0.5 but differ here.
        state.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    std::array<char, DocumentFields::kProgramNameBytes> programName{};
    app.getProgramName(instrumentSlot, programName.data());
    state.append(programName.data(), programName.size());
    return state;
}

void InstrumentDocument::markSaved()
{
    app.setModified(instrumentSlot, false);
    savedState = stateBytes();
}

// Routing is not part of stateBytes, so the slot's flag is needed beside the comparison. The flag
// is tested first, which spares fetching the whole state when it is already set.
bool InstrumentDocument::isModified()
{
    if (instrumentSlot < 0)
        return false;
    return app.isModified(instrumentSlot) || stateBytes() != savedState;
}

bool InstrumentDocument::writeDocument(std::ostream& out)
{
    const std::string bytes = documentBytes();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out errors of buffered output before the check below, so the window counts
    // as saved only if the stream accepted everything.
    out.flush();
    if (!out)
        return false;
    markSaved();
    return true;
}

bool InstrumentDocument::readDocument(std::istream& in)
{
    const std::optional<DocumentFields> read = document::parseDocument(in);
    if (!read)
    {
        fail(shell::kStringFileNotFound);
        return false;
    }
    if (!openInstrument(read->instrumentName))
        return false;
    // Must come after openInstrument, which resets `fields` to defaults. The chunk and values are
    // dropped from the copy because the instrument holds the state from here on.
    fields = *read;
    fields.chunk.clear();
    fields.values.clear();

    if (read->stateForm == DocumentFields::kChunkForm)
    {
        // The instrument copies what it keeps.
        std::string chunk = read->chunk;
        app.setChunk(instrumentSlot, chunk.data(), static_cast<VstIntPtr>(chunk.size()));
    }
    else if (read->stateForm == DocumentFields::kParameterForm)
    {
        const int count = app.getParameterCount(instrumentSlot);
        // Stops at the shorter of the two lists. Ten stored values for an instrument with eight
        // parameters set the first eight; six stored values leave the last two as loaded.
        for (std::size_t i = 0; i < read->values.size() && int(i) < count; ++i)
            app.setParameter(instrumentSlot, int(i), read->values[i]);
        // One byte more than the name: the instrument always finds its end.
        char programName[DocumentFields::kProgramNameBytes + 1] = {};
        std::copy(read->programName.begin(), read->programName.end(), programName);
        app.setProgramName(instrumentSlot, programName);
    }
    applyRouting();
    // Comes last because the routing setters mark the slot as modified, and the snapshot must hold
    // the restored state. Values rounded to six digits in the document therefore don't count as a
    // change.
    markSaved();
    return true;
}

bool InstrumentDocument::openDocument(const std::string& documentPath)
{
    path = documentPath;
    std::ifstream in(documentPath, std::ios::binary);
    if (!in.is_open())
    {
        fail(shell::kStringFileNotFound);
        return false;
    }
    return readDocument(in);
}

bool InstrumentDocument::writeFile(const std::string& target)
{
    const std::string bytes = documentBytes();
    const std::size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // For "/x/a.tess" this is "/x/.a.tess.XXXXXX"; mkstemp replaces the six X's in place, so
    // `temp` then holds the real name. Staying in the target's folder keeps both on one file
    // system, which rename needs.
    std::string temp = folderOf(target) + "/." + base + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    // The mode the old document had, else what a new file gets.
    struct stat old
    {
    };
    // mkstemp creates the file readable and writable by its owner only, so the mode has to be set
    // explicitly before the rename.
    mode_t mode = 0;
    if (::stat(target.c_str(), &old) == 0)
        mode = old.st_mode & 07777;
    else
    {
        // The mask can be read only by setting another, so it is set to 0 and put straight back. A
        // mask of 022 gives 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // The data is synced before the rename, so the document's name does not come to point at
    // contents that never reached the disk.
    bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close stands on the left of && so that it runs even when an earlier step failed; the other
    // way round the descriptor would leak.
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0)
    {
        ::unlink(temp.c_str());
        return false;
    }
    markSaved();
    return true;
}

// A path chosen here is kept even if the write fails, so the next save does not ask again. It
// joins the recent files before the write, whereas saveAs adds it only after success.
bool InstrumentDocument::save(DocumentDialogs& dialogs)
{
    if (path.empty())
    {
        const std::string chosen = dialogs.chooseSavePath();
        if (!chosen.empty())
        {
            path = chosen;
            dialogs.addRecentFile(chosen);
        }
    }
    // Still empty means the dialog was cancelled, which shows no message.
    if (path.empty())
        return false;
    if (!writeFile(path))
    {
        fail(shell::kStringFileNotFound);
        return false;
    }
    return true;
}

bool InstrumentDocument::saveAs(DocumentDialogs& dialogs)
{
    const std::string chosen = dialogs.chooseSavePath();
    if (chosen.empty())
        return false;
    path = chosen;
    if (!writeFile(path))
    {
        fail(shell::kStringFileNotFound);
        return false;
    }
    dialogs.addRecentFile(path);
    return true;
}

// Devices are looked up by name because their positions may differ from when the document was
// written. Channel, octave and key range don't depend on devices and are set in every case.
void InstrumentDocument::applyRouting()
{
    if (instrumentSlot < 0)
        return;
    const int port =
        positionOf(fields.midiInName, app.getMidiInputCount(), &Application::getMidiInputName, app);
    if (port >= 0)
        app.setMidiPort(instrumentSlot, port);
    app.setMidiChannel(instrumentSlot, fields.midiChannel);
    app.setOctave(instrumentSlot, fields.octave);
    app.setKeyRangeEnabled(instrumentSlot, fields.rangeOn != 0);
    app.setKeyRange(instrumentSlot, fields.rangeLow, fields.rangeHigh);
    const int output =
        positionOf(fields.outputName, app.getOutputCount(), &Application::getOutputName, app);
    if (output >= 0)
        app.setOutputPair(instrumentSlot, output, output + 1);
    const int input =
        positionOf(fields.inputName, app.getInputCount(), &Application::getInputName, app);
    if (input >= 0)
        app.setInputPair(instrumentSlot, input, input + 1);
}

// Selection 3 is port 2. Selection 0 becomes port -1 and is stored as an empty name.
void InstrumentDocument::selectMidiIn(int selection)
{
    if (instrumentSlot < 0)
        return;
    const int port = selection - 1;
    app.setMidiPort(instrumentSlot, port);
    fields.midiInName = port >= 0 ? app.getMidiInputName(port) : std::string();
}

void InstrumentDocument::selectMidiChannel(int channel)
{
    if (instrumentSlot < 0)
        return;
    app.setMidiChannel(instrumentSlot, channel);
    fields.midiChannel = channel;
}

void InstrumentDocument::selectKeyRange(bool on)
{
    if (instrumentSlot < 0)
        return;
    app.setKeyRangeEnabled(instrumentSlot, on);
    fields.rangeOn = on ? -1 : 0;
}

// With a range of 40 to 60, a low key of 72 gives 72 to 72.
void InstrumentDocument::selectLowKey(int low)
{
    if (instrumentSlot < 0)
        return;
    fields.rangeLow = low;
    fields.rangeHigh = std::max(fields.rangeHigh, low);
    app.setKeyRange(instrumentSlot, fields.rangeLow, fields.rangeHigh);
}

// With a range of 40 to 60, a high key of 30 gives 30 to 30.
void InstrumentDocument::selectHighKey(int high)
{
    if (instrumentSlot < 0)
        return;
    fields.rangeHigh = high;
    fields.rangeLow = std::min(fields.rangeLow, high);
    app.setKeyRange(instrumentSlot, fields.rangeLow, fields.rangeHigh);
}

void InstrumentDocument::selectOctave(int octave)
{
    if (instrumentSlot < 0)
        return;
    app.setOctave(instrumentSlot, octave);
    fields.octave = octave;
}

// Pair 1 is channels 2 and 3, and the name of channel 2 is stored for both.
void InstrumentDocument::selectOutputPair(int pair)
{
    if (instrumentSlot < 0)
        return;
    app.setOutputPair(instrumentSlot, 2 * pair, 2 * pair + 1);
    fields.outputName = app.getOutputName(2 * pair);
}

void InstrumentDocument::selectInputPair(int pair)
{
    if (instrumentSlot < 0)
        return;
    app.setInputPair(instrumentSlot, 2 * pair, 2 * pair + 1);
    fields.inputName = app.getInputName(2 * pair);
}

// A name that is not found gives -1 + 1 = 0, so a port that is absent shows the same selection as
// every port. The stored name is kept.
int InstrumentDocument::midiInSelection() const
{
    return positionOf(fields.midiInName, app.getMidiInputCount(), &Application::getMidiInputName,
                      app) +
           1;
}

// Channel 4 belongs to pair 4 / 2 = 2. A name no device offers shows pair 0, though the stored
// name stays as it was.
int InstrumentDocument::outputPairSelection() const
{
    return std::max(0, positionOf(fields.outputName, app.getOutputCount(),
                                  &Application::getOutputName, app)) /
           2;
}

int InstrumentDocument::inputPairSelection() const
{
    return std::max(0, positionOf(fields.inputName, app.getInputCount(), &Application::getInputName,
                                  app)) /
           2;
}
