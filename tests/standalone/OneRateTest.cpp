// Device and instruments keep one sample rate: A4 played while ALSA runs at 44100 Hz, and again
// after the program moved to a JACK server that runs at 48000 Hz, sounds at 440 Hz there (an
// instrument left at the old rate would sound 147 cents sharp).

#include "AlsaManager.h"
#include "Application.h"
#include "FakeMidi.h"
#include "FrequencyAnalysis.h"
#include "JackManager.h"
#include "JackTestServer.h"
#include "ParameterSettings.h"
#include "ProductRegistry.h"
#include "RegisteredProducts.h"
#include "SignalMeasure.h"
#include "TempFolder.h"
#include "parameters/ParameterTable.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
// A home of the test's own whose .asoundrc defines a hinted device writing into a file over
// ALSA's null device.
class AlsaFileDevice
{
public:
    AlsaFileDevice()
    {
        if (const char* previous = std::getenv("HOME"))
            oldHome = previous;
        writeTextFile(home / ".asoundrc",
                      "pcm.tessonerate {\n    type file\n    slave.pcm \"null\"\n    file \"" +
                          (home / "capture.raw") +
                          "\"\n    format \"raw\"\n"
                          "    hint { show on description \"Tessaphon one rate\" }\n}\n");
        setenv("HOME", home.path().c_str(), 1);
        snd_config_update_free_global();
    }
    ~AlsaFileDevice()
    {
        setenv("HOME", oldHome.c_str(), 1);
        snd_config_update_free_global();
    }

private:
    TempFolder home;
    std::string oldHome;
};
} // namespace

TEST(OneRate, A4KeepsItsPitchWhenTheProgramMovesFromAlsaTo48000HzJack)
{
    quietJack();
    JackTestServer server(48000, 256);
    if (!server.available())
        GTEST_SKIP() << server.why();
    AlsaFileDevice device;
    ProductRegistry registry;
    registry.addTessaphon();
    scanRegisteredProducts();
    Application app;
    app.init(std::make_unique<FakeMidi>(1));

    ASSERT_EQ(app.selectProtocol(Audio::kProtocolAlsa), 0);
    const auto& alsa = static_cast<const AlsaManager&>(*app.audio()->manager(Audio::kProtocolAlsa));
    int driver = -1;
    for (int i = 0; i < app.getDriverCount(); ++i)
    {
        if (alsa.deviceName(i) == "tessonerate")
            driver = i;
    }
    ASSERT_GE(driver, 0);
    ASSERT_EQ(app.selectDriver(driver), 0);
    ASSERT_EQ(app.getSampleRate(), 44100.0f);
    const int slot = app.loadInstrument("tessaphon");
    ASSERT_GE(slot, 0);
    for (const auto& [id, value] : plainVoice())
        app.setParameter(slot, id, value);
    app.setParameter(slot, Param::POLY_ON, 1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    app.dispatchMidi(0, 0x644590); // A4, held
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    ASSERT_EQ(app.selectProtocol(Audio::kProtocolJack), 0);
    ASSERT_EQ(app.selectDriver(0), 0);
    ASSERT_EQ(app.getSampleRate(), 48000.0f);
    // The instrument releases its keys when its rate changes: the player strikes A4 again.
    app.dispatchMidi(0, 0x644590);
    JackCapture capture(server.name(), 1, 2.0);
    ASSERT_TRUE(capture.ready());
    const auto& jack = static_cast<const JackManager&>(*app.audio()->manager(Audio::kProtocolJack));
    ASSERT_TRUE(capture.connect(jack.outputPortName(0), 0));
    std::vector<float> held;
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        capture.restart();
        ASSERT_TRUE(capture.waitForFrames(24000, std::chrono::seconds(10)));
        held = measure::slice(capture.channel(0), 4096, 16384);
        if (capture.xrunsSinceRestart() == 0)
            break;
    }
    EXPECT_GT(measure::rms(held), 0.01);
    EXPECT_NEAR(measure::cents(spectrum::peakFrequency(held, 440.0, 48000), 440.0), 0.0, 5.0);
    app.shutdown();
}
