/*
 * Bindings are held twice, as the controller of each parameter id and as the row of ids under each
 * controller. Assigning uses the first to find the row an id must leave, then updates both sides;
 * learning is a run of such assignments over the queued ids. The learn flag is set after the queue
 * is filled and tested before it is read. Loading fills both sides directly after a reset, while
 * saving walks only the per-id side.
 */
#include "MidiLearnMap.h"

#include "brisvanepresets/CCPFileIO.h"
#include "parameters/ParameterTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr auto kRelaxed = std::memory_order_relaxed;

constexpr int kLastHostParameter = 41;
constexpr int kLastAssignableInternal = Param::LFO_SYNC;
constexpr const char* kHostKeyPrefix = "AUTO";
constexpr std::size_t kHostKeyPrefixLength = 4;
constexpr std::size_t kHostKeyDropped = 5; // "AUTO" and the character after it

// Internal parameters (local index = id - 100) a controller may move.
constexpr bool isAssignableInternal(int local)
{
    // The Param constants are full ids, so the local index is shifted back before it is compared.
    const int id = local + Param::ON_GLIDE;
    return id == Param::ON_GLIDE || id == Param::ON_RELEASE ||
           (id >= Param::ARP_MODE && id <= Param::ARP_REPEAT) || id == Param::ON_CHORUS ||
           id == Param::ON_DELAI || (id >= Param::RANGE_OSC1 && id <= Param::KEYB_FOLLOW2_ON) ||
           (id >= Param::MODE_LEGATO && id <= Param::UNISSON_ON) ||
           (id >= Param::SOFT_DIST && id <= Param::LFO_SYNC);
}

// The controller number of a map-file word: true with the value for a decimal integer (which
// may lie outside every controller), false for any other word.
bool parseControllerWord(const char* word, long& value)
{
    if (*word == '\0')
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an older ERANGE would be mistaken
    // for one from this word.
    errno = 0;
    value = std::strtol(word, &end, 10);
    if (end == word || *end != '\0')
        return false;
    if (errno == ERANGE)
        value = -1; // a number, but no controller
    return true;
}

int writeLine(CCPFileIO& file, const char* format, const char* key, int controller)
{
    char line[MidiLearnMap::kKeyBytes + 32];
    const int length = std::snprintf(line, sizeof line, format, key, controller);
    // snprintf returns the length the whole line needs, so a result equal to the buffer size
    // already means a cut line; such a line is not written at all.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof line)
        return 1;
    return file.write(line, 1, static_cast<std::size_t>(length)) == kFileOk ? 0 : 1;
}
} // namespace

MidiLearnMap::MidiLearnMap()
{
    reset();
    for (auto& entry : learnQueue)
        entry.store(0, kRelaxed);
}

// Leaves the learn queue and its flag alone.
void MidiLearnMap::reset()
{
    for (auto& controller : parameterController)
        controller.store(-1, kRelaxed);
    for (auto& row : rows)
        for (auto& entry : row)
            entry.store(-1, kRelaxed);
    changed.store(false, kRelaxed);
}

// The freed entry stays as a hole and the others keep their places. Needs the old controller, so
// it runs before parameterController is overwritten.
void MidiLearnMap::leaveRow(int id, int controller)
{
    if (!isController(controller))
        return;
    for (auto& entry : rows[controller])
        if (entry.load(kRelaxed) == id)
        {
            entry.store(-1, kRelaxed);
            return;
        }
}

// Expects a valid controller and does not look for id in the row first. In a row starting 12, -1,
// 30, a new id takes the second entry and is then sent before 30.
void MidiLearnMap::enterRow(int id, int controller)
{
    for (auto& entry : rows[controller])
        if (entry.load(kRelaxed) < 0)
        {
            entry.store(id, kRelaxed);
            return;
        }
}

void MidiLearnMap::assign(int id, int controller)
{
    if (!isParameterId(id) || controller >= kControllers)
        return;
    leaveRow(id, parameterController[id].load(kRelaxed));
    if (controller >= 0)
        enterRow(id, controller);
    parameterController[id].store(controller, kRelaxed);
    changed.store(true, kRelaxed);
}

int MidiLearnMap::assignedController(int id) const
{
    return isParameterId(id) ? parameterController[id].load(kRelaxed) : -1;
}

int MidiLearnMap::addToLearnQueue(int id)
{
    // The last place takes every id beyond the fifteenth, but the count never covers it.
    const int count = learnCount.load(kRelaxed);
    // With 15 ids queued the count is 15, so this writes the last element and the count stays 15;
    // the index never passes the array's end.
    learnQueue[count].store(id, kRelaxed);
    if (count + 1 < kLearnQueueLength)
        learnCount.store(count + 1, kRelaxed);
    // Release pairs with the acquire in learn: a thread that sees the flag set also sees the id
    // and count stored above.
    learnFlag.store(true, std::memory_order_release);
    return 1;
}

int MidiLearnMap::clearLearnQueue()
{
    learnCount.store(0, kRelaxed);
    learnFlag.store(false, std::memory_order_release);
    for (auto& entry : learnQueue)
        entry.store(0, kRelaxed);
    return 0;
}

void MidiLearnMap::clearMap()
{
    reset();
    // Must follow reset, which clears the flag.
    changed.store(true, kRelaxed);
}

void MidiLearnMap::clearController(int controller)
{
    if (!isController(controller))
        return;
    for (auto& entry : rows[controller])
    {
        // Taking the id and emptying the entry is one atomic step, so no store to the entry can
        // slip between the two.
        const int id = entry.exchange(-1, kRelaxed);
        if (id >= 0)
            parameterController[id].store(-1, kRelaxed);
    }
    changed.store(true, kRelaxed);
}

int MidiLearnMap::isMidiAssignable(int id)
{
    int local = 0;
    int group = 0;
    int base = 0;
    splitParameterIndex(id, local, group, base);
    if (local < 0)
        return 0;
    if (group == kHostParameterGroup)
        return local <= kLastHostParameter && local != Param::PITCH_BEND &&
                       local != Param::MODULATION_WHEEL_CONTROL && local != Param::EXPRESSION
                   ? 1
                   : 0;
    return isAssignableInternal(local) ? 1 : 0;
}

void MidiLearnMap::learn(int controller)
{
    if (!learnFlag.load(std::memory_order_acquire))
        return;
    const int count = learnCount.load(kRelaxed);
    for (int i = 0; i < count; ++i)
        assign(learnQueue[i].load(kRelaxed), controller);
    // The old ids stay in the array; a count of 0 hides them.
    learnCount.store(0, kRelaxed);
    learnFlag.store(false, std::memory_order_release);
}

int MidiLearnMap::read(CCPFileIO& file)
{
    reset();
    char key[kKeyBytes];
    char number[kKeyBytes];
    while (file.readToken(key, sizeof key) == kFileOk)
    {
        const char* name = key;
        // "AUTO_X" is looked up as "X"; the minimum keeps a bare "AUTO" from stepping past its
        // terminator.
        if (std::strncmp(key, kHostKeyPrefix, kHostKeyPrefixLength) == 0)
            name += std::min(std::strlen(key), kHostKeyDropped);
        int32_t id = -1;
        findParameterByKey(name, id);
        long controller = -1;
        // The number is consumed even when the key is unknown, so the next pass starts at a key
        // again.
        if (file.readToken(number, sizeof number) != kFileOk ||
            !parseControllerWord(number, controller))
            break;
        // A line with -1 needs no work, since reset has already unbound the id.
        if (!isParameterId(id) || controller < 0 || controller >= kControllers)
            continue;
        // Stored without assign, so the changed flag stays clear after loading.
        parameterController[id].store(static_cast<int32_t>(controller), kRelaxed);
        enterRow(id, static_cast<int>(controller));
    }
    return 0;
}

int MidiLearnMap::write(CCPFileIO& file)
{
    int failed = 0;
    for (int id = 0; id <= kLastAssignableInternal; ++id)
    {
        if (!isMidiAssignable(id))
            continue;
        const ParameterInfo* row = findParameter(id);
        if (row == nullptr || row->key == nullptr || row->key[0] == '\0')
            continue;
        const char* format = id <= kLastHostParameter ? "AUTO_%s %d\n" : "%s %d\n";
        // A failed line does not stop the loop; the later ones are still tried and the failure is
        // remembered.
        failed |= writeLine(file, format, row->key, parameterController[id].load(kRelaxed));
    }
    if (failed == 0)
        changed.store(false, kRelaxed);
    return failed;
}
