#pragma once

// The MIDI-learn map: which parameters each MIDI controller moves. Every parameter id has at
// most one controller; each of the 128 controllers has a row of up to 16 parameters, which the
// controller glide sends its values to. The learn queue holds parameters waiting for the next
// controller that moves; learning binds them to it.
//
// Assignment, clearing and the learn queue come from the user interface; learning and reading
// the rows happen on the audio thread. Every cell is a relaxed atomic, so the two threads meet
// without a lock and without a data race; nothing here allocates except read and write, which
// only the instance's creation and destruction run.
//
// The map file is plain text, a key and a controller per line: host parameters first, each
// key with "AUTO_" in front, then the internal parameters; -1 for a parameter without one.

#include <atomic>
#include <cstdint>

class CCPFileIO;

class MidiLearnMap
{
public:
    static constexpr int kParameterIds = 194; // parameter to controller, by id
    static constexpr int kControllers = 128;
    static constexpr int kParametersPerController = 16;
    static constexpr int kLearnQueueLength = 16; // holds at most 15 ids
    static constexpr int kKeyBytes = 32;         // a key of at most 31 characters

    MidiLearnMap();
    MidiLearnMap(const MidiLearnMap&) = delete;
    MidiLearnMap& operator=(const MidiLearnMap&) = delete;

    // Binds id to controller (0-127): it leaves its old controller's row and takes the first
    // free entry of the new one (none when the row is full). A negative controller only unbinds
    // it. Ids outside the map and controllers above 127 change nothing.
    void assign(int id, int controller);
    // The id's controller; -1 for none.
    int assignedController(int id) const;
    // Queues id for learning and sets the learn flag; an id added to a full queue is ignored.
    // Answers 1.
    int addToLearnQueue(int id);
    // Empties the queue and clears the learn flag. Answers 0.
    int clearLearnQueue();
    // Unbinds everything.
    void clearMap();
    // Unbinds every parameter in the controller's row.
    void clearController(int controller);
    // 1 for the parameters a controller may be bound to, 0 for the others.
    static int isMidiAssignable(int id);

    // A controller moved (audio thread): while the learn flag is set, every queued id is bound
    // to it in queue order, then the queue empties.
    void learn(int controller);
    bool learning() const { return learnFlag.load(std::memory_order_acquire); }

    // send(id) for every parameter in the controller's row, in row order (audio thread).
    template <typename Send> void forEachBound(int controller, Send&& send) const
    {
        if (!isController(controller))
            return;
        for (const auto& entry : rows[controller])
        {
            const int id = entry.load(std::memory_order_relaxed);
            if (id >= 0)
                send(id);
        }
    }

    // Set by every change of the bindings; cleared by reset, and by reading or writing the map
    // file.
    bool modified() const { return changed.load(std::memory_order_relaxed); }

    // Unbinds everything; the bindings then count as unchanged.
    void reset();
    // Replaces the bindings by those of an open map file; reading stops at the end of the file
    // or at a key without a number after it. Answers 0.
    int read(CCPFileIO& file);
    // Writes every assignable parameter's line to an open file. Answers 0, or 1 when the file
    // did not take every line.
    int write(CCPFileIO& file);

    static bool isController(int controller)
    {
        return controller >= 0 && controller < kControllers;
    }
    static bool isParameterId(int id) { return id >= 0 && id < kParameterIds; }

private:
    void leaveRow(int id, int controller);
    void enterRow(int id, int controller);

    std::atomic<int32_t> parameterController[kParameterIds];
    std::atomic<int32_t> rows[kControllers][kParametersPerController];
    std::atomic<int32_t> learnQueue[kLearnQueueLength];
    std::atomic<int32_t> learnCount{0};
    std::atomic<bool> learnFlag{false};
    std::atomic<bool> changed{false};
};
