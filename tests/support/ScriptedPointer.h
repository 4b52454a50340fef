#pragma once

// A pointer for headless frames: a queue of button and position states. The frame's drag loops
// read the current state; each modal idle step (wait) moves to the next. After the last state
// the pointer stays where it was with every button up. Polls past the limit fail the test and
// answer "released", so a loop that never ends on its own cannot hang the test.
//
//     ScriptedPointer pointer({{1, 10, 10}, {1, 20, 10}, {0, 20, 10}});
//     frame.setPointer(&pointer);

#include "CPointer.h"

#include <vector>

class ScriptedPointer : public CPointer
{
public:
    struct State
    {
        long buttons;
        CCoord x;
        CCoord y;
    };

    explicit ScriptedPointer(std::vector<State> states = {}, long pollLimit = 10000);

    // Appends states; a press at a point, then a path, then the release.
    void add(const State& state) { states.push_back(state); }
    void query(CPoint& where, long& buttons) override;
    void wait() override;

    long steps() const { return position; }
    bool finished() const { return position + 1 >= static_cast<long>(states.size()); }

private:
    State current() const;

    std::vector<State> states;
    long position = 0;
    long polls = 0;
    long pollLimit;
    bool failed = false;
};
