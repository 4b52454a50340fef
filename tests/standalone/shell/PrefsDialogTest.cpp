// The preferences dialog on Qt's offscreen platform: the lists it fills from the engine, the
// latency slider and its label, the driver's failure message and the knob mode sent to the
// instruments.

#include "CPrefsDialog.h"
#include "FakeDeviceManager.h"
#include "ShellFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace
{
// A protocol of two drivers whose second never starts, with equal buffer limits.
class TwoDriverManager : public FakeDeviceManager
{
public:
    using FakeDeviceManager::FakeDeviceManager;
    int driverCount() const override { return 2; }
    std::string driverName(int i) const override { return i == 0 ? "works" : "broken"; }
    int selectDriver(int i) override
    {
        if (i == 1)
            return -303;
        return FakeDeviceManager::selectDriver(i);
    }
    int smallestBufferSize() const override { return 256; }
    int largestBufferSize() const override { return 256; }
};

std::vector<std::string> itemsOf(const QComboBox& list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.count(); ++i)
        items.push_back(list.itemText(i).toStdString());
    return items;
}

class PrefsDialog : public ShellFixture
{
protected:
    void SetUp() override
    {
        registerFake();
        ASSERT_TRUE(start());
    }

    int changes = 0;
    std::function<void()> counted = [this] { ++changes; };
};
} // namespace

TEST_F(PrefsDialog, WithAlsaTheRatesAre44100AloneAndTheSliderShowsTheLatencyInMilliseconds)
{
    ASSERT_EQ(app.selectProtocol(Audio::kProtocolAlsa), 0);
    app.setLatency(441);
    CPrefsDialog dialog(app, counted);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Configuration");
    EXPECT_EQ(itemsOf(*dialog.protocols), (std::vector<std::string>{"ALSA", "JACK"}));
    EXPECT_EQ(dialog.protocols->currentIndex(), Audio::kProtocolAlsa);
    EXPECT_EQ(dialog.drivers->itemText(0).toStdString(), "none");
    EXPECT_EQ(itemsOf(*dialog.sampleRates), (std::vector<std::string>{"44100"}));
    EXPECT_EQ(dialog.sampleRates->itemData(0).toInt(), 44100);
    EXPECT_TRUE(dialog.latency->isEnabled());
    EXPECT_FALSE(dialog.controlPanel->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.latency->value(), 441);
    EXPECT_EQ(dialog.latencyLabel->text().toStdString(), "Audio latency: 10 ms");

    // The thumb let go at 1000 frames: applied, and the label follows (22.67 ms, truncated).
    dialog.latency->setValue(1000);
    dialog.onLatencyReleased();
    EXPECT_EQ(app.getLatency(), 1000);
    EXPECT_EQ(dialog.latencyLabel->text().toStdString(), "Audio latency: 22 ms");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(itemsOf(*dialog.knobModes),
              (std::vector<std::string>{"Circular", "Circular relative", "Linear"}));
}

TEST_F(PrefsDialog, AFailingDriverShowsItsMessageAndEqualLimitsLeaveTheSliderDisabled)
{
    Audio& audio = *app.audio();
    audio.init(std::make_unique<TwoDriverManager>(audio, 2, 2, 256),
               std::make_unique<FakeDeviceManager>(audio, 2, 2, 256));
    ASSERT_EQ(app.selectProtocol(0), 0);
    CPrefsDialog dialog(app, counted);
    EXPECT_EQ(itemsOf(*dialog.drivers), (std::vector<std::string>{"none", "works", "broken"}));
    EXPECT_EQ(dialog.drivers->currentIndex(), 0);

    dialog.drivers->setCurrentIndex(1);
    EXPECT_EQ(app.getCurrentDriver(), 0);
    EXPECT_FALSE(dialog.latency->isEnabled());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(boxes.boxes().empty());

    dialog.drivers->setCurrentIndex(2);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Error while initializing driver broken\n(Error -303)");
    // The list shows what the engine then runs.
    EXPECT_EQ(dialog.drivers->currentIndex(), app.getCurrentDriver() + 1);
    EXPECT_EQ(changes, 2);

    // "none" closes the running driver.
    dialog.drivers->setCurrentIndex(0);
    EXPECT_EQ(app.getCurrentDriver(), -1);
}

TEST_F(PrefsDialog, TheKnobModeReachesEveryInstrument)
{
    shell->onFileNew();
    ASSERT_EQ(shell->frames().size(), 2u);
    CPrefsDialog dialog(app, counted);
    EXPECT_EQ(dialog.knobModes->currentIndex(), 0);
    fake.state().calls.clear();
    dialog.knobModes->setCurrentIndex(2);
    EXPECT_EQ(app.getKnobMode(), 2);
    const std::vector<FakeCall> told = fake.dispatchesOf(effSetEditKnobMode);
    // The fake's two instances record into one list: one call each.
    ASSERT_EQ(told.size(), 2u);
    for (const FakeCall& call : told)
        EXPECT_EQ(call.value, 2);
}
