/*
 * Checks the registry that passes parameter changes to the components registered for an id, and
 * the style tables the same interface hands out. Probes log what reaches them, which shows order,
 * reach and the effect of switching notifications on and off. The style test installs an assertion
 * handler that records failures and returns, so the getters carry on and their null results can be
 * checked too.
 */
#include "Assertion.h"
#include "GuiInterface.h"
#include "ProbeComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Heard = std::vector<std::string>;

TEST(Registry, ReceptorsOfAnIdHearItInRegistrationOrderAndNoOtherId)
{
    GuiInterface gui;
    Heard heard;
    ProbeComponent a("A", 0, 0, 1, 1);
    ProbeComponent b("B", 0, 0, 1, 1);
    ProbeComponent knob("knob", 0, 0, 1, 1); // a knob with a second parameter
    for (ProbeComponent* probe : {&a, &b, &knob})
        probe->heardLog = &heard;
    // The registrations for 5 are split by one for 7, so the log shows that order is kept within
    // an id. The knob is registered under two ids and is told which one changed.
    gui.registerReceptor(5, &a);
    gui.registerReceptor(7, &knob);
    gui.registerReceptor(5, &b);
    gui.registerReceptor(8, &knob);
    gui.startNotifying();

    gui.parameterChanged(5, 0.25f);
    // Nobody is registered for 6, so this adds nothing to the log.
    gui.parameterChanged(6, 0.5f);
    EXPECT_EQ(heard, (Heard{"A 5", "B 5"}));
    EXPECT_EQ(a.lastValue.load(), 0.25f);
    EXPECT_FALSE(a.isUpToDate());

    heard.clear();
    gui.parameterChanged(7, 0.1f);
    gui.parameterChanged(8, 0.9f);
    EXPECT_EQ(heard, (Heard{"knob 7", "knob 8"}));

    gui.highlightParameter(5, 2.0f);
    EXPECT_EQ(b.highlight.load(), 2.0f);
    EXPECT_EQ(knob.highlight.load(), 0.0f);

    heard.clear();
    gui.unregisterReceptor(5, &a);
    gui.unregisterReceptor(5, &knob); // not registered for 5: nothing
    gui.parameterChanged(5, 0.3f);
    EXPECT_EQ(heard, (Heard{"B 5"}));
}

TEST(Registry, NotificationsReachNobodyBeforeTheBuildEndsOrAfterTheTakingDown)
{
    GuiInterface gui;
    ProbeComponent probe("p", 0, 0, 1, 1);
    gui.registerReceptor(3, &probe);
    // A change that arrives while notifying is off is dropped, not kept for later: after the start
    // the count reaches 1, not 2.
    gui.parameterChanged(3, 0.5f);
    EXPECT_EQ(probe.heard.load(), 0);
    gui.startNotifying();
    gui.parameterChanged(3, 0.5f);
    EXPECT_EQ(probe.heard.load(), 1);
    gui.registerReceptor(4, &probe); // while on: still on afterwards
    EXPECT_TRUE(gui.isNotifying());
    gui.stopNotifying();
    gui.parameterChanged(3, 0.5f);
    EXPECT_EQ(probe.heard.load(), 1);
}

namespace
{
struct Failure
{
    std::string expression;
    std::string file;
    int line;
};
// Matches the assertion handler's signature; the user pointer carries the vector to append to. The
// texts are copied into strings, so an entry does not depend on the caller's pointers.
void record(void* user, const char* expression, const char* file, int line)
{
    static_cast<std::vector<Failure>*>(user)->push_back({expression, file, line});
}

// Fills one knob style: its table is filled on the first request.
class OneKnobStyle : public GuiInterface
{
public:
    void initKnobStyles() override
    {
        ++fills;
        m_knob_styles.resize(1);
    }
    int fills = 0;
};
} // namespace

TEST(Registry, AStyleBeyondItsTableFailsItsAssertionAndGivesNull)
{
    OneKnobStyle gui;
    std::vector<Failure> failures;
    platform::setAssertionHandler(record, &failures);
    struct Case
    {
        std::function<const void*()> get;
        const char* expression;
        int line;
    };
    // Each id is just outside its table: the knob table has one entry, so 1 fails, while the
    // others are empty and fail at 0. The -1 fails the same comparison because it becomes a huge
    // number against the unsigned size.
    const std::vector<Case> cases = {
        {[&] { return gui.getSliderStyle(0); }, "id < m_slider_styles.size()", 126},
        {[&] { return gui.getKnobStyle(1); }, "id < m_knob_styles.size()", 133},
        {[&] { return gui.getSwitchStyle(0); }, "id < m_switch_styles.size()", 140},
        {[&] { return gui.getConnectorStyle(0); }, "id < m_connector_styles.size()", 147},
        {[&] { return gui.getButtonStyle(0); }, "id < m_button_styles.size()", 154},
        {[&] { return gui.getDisplayStyle(0); }, "id < m_display_styles.size()", 161},
        {[&] { return gui.getChoiceStyle(-1); }, "id < m_choice_styles.size()", 168},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.expression);
        failures.clear();
        EXPECT_EQ(test.get(), nullptr);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].expression, test.expression);
        EXPECT_EQ(failures[0].file, "..\\..\\BrisvaneGui\\Base\\GuiInterface");
        EXPECT_EQ(failures[0].line, test.line);
    }
    failures.clear();
    // Id 1 above was the first knob request and filled the table, so this one finds it ready and
    // the count stays at 1.
    EXPECT_NE(gui.getKnobStyle(0), nullptr);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(gui.fills, 1) << "filled once, on the first request";
    // The handler holds the address of the local vector, so it must be removed before the vector
    // goes.
    platform::setAssertionHandler(nullptr, nullptr);
}
