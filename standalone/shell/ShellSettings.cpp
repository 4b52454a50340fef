/*
 * Moves the engine's device choice and the recent-file list between the registry store and the
 * running program. Everything is stored as text, and a failed read looks like an empty value,
 * which the callers replace with a default. Protocols and drivers are stored by name and looked up
 * again at each start, since their indices are only positions in the engine's current lists.
 * Loading goes from protocol to driver to latency and rate, each step relying on the one before.
 */
#include "ShellSettings.h"

#include "AlsaManager.h"
#include "RegistryStore.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace registry = platform::registry;

namespace
{
std::string readText(const char* key, const std::string& name)
{
    std::string value;
    if (registry::readValue(registry::Hive::User, key, name, value) != registry::kRegistryOk)
        return std::string();
    return value;
}

int readInt(const char* name, int absent)
{
    const std::string text = readText(settings::kSettingsKey, name);
    // Without this test an empty text would pass the check below as a valid 0.
    if (text.empty())
        return absent;
    // strtol reports overflow only through errno, which has to be cleared first. The end test
    // refuses trailing text, so "48000 Hz" gives `absent`, and the range test is needed where long
    // is wider than int.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX)
        return absent;
    return static_cast<int>(value);
}

void writeText(const char* key, const std::string& name, const std::string& value)
{
    // Settings that cannot be written are lost quietly, as the store reports nothing to the user.
    (void)registry::writeValue(registry::Hive::User, key, name, value);
}

// `nameOf` is the engine's getter for either list, so one search serves protocols and drivers. The
// match is exact, the first of equal names wins, and -1 means none.
int indexOf(const std::string& name, int count, std::string (Application::*nameOf)(int) const,
            const Application& app)
{
    for (int i = 0; i < count; ++i)
    {
        if ((app.*nameOf)(i) == name)
            return i;
    }
    return -1;
}

// The first start: a JACK server when one answers, else ALSA's default device.
void startDefaultDevice(Application& app)
{
    // The chain stops at the first failure, so the ALSA part runs when JACK cannot be selected,
    // lists no driver or its first driver does not start.
    if (app.selectProtocol(Audio::kProtocolJack) == 0 && app.getDriverCount() > 0 &&
        app.selectDriver(0) == 0)
        return;
    if (app.selectProtocol(Audio::kProtocolAlsa) != 0 || app.audio() == nullptr)
        return;
    // The cast relies on the manager for kProtocolAlsa being an AlsaManager. The loop condition
    // tests the pointer, so a null manager selects nothing.
    const auto* alsa = static_cast<const AlsaManager*>(app.audio()->manager(Audio::kProtocolAlsa));
    for (int i = 0; alsa != nullptr && i < app.getDriverCount(); ++i)
    {
        if (alsa->deviceName(i) == "default")
        {
            app.selectDriver(i);
            return;
        }
    }
}
} // namespace

namespace settings
{
SavedSettings readSettings()
{
    SavedSettings saved;
    saved.protocol = readText(kSettingsKey, "protocol");
    saved.driver = readText(kSettingsKey, "driver");
    saved.latency = readInt("latency", -1);
    saved.knobMode = readInt("knobmode", 0);
    saved.sampleRate = readInt("srate", 0);
    return saved;
}
} // namespace settings

int loadSettingsAndStartEngine(Application& app, SavedSettings& saved)
{
    saved = settings::readSettings();
    // Comes before the early returns, so the knob mode applies even when no device starts.
    app.setKnobMode(saved.knobMode);
    if (saved.protocol.empty() || saved.driver.empty())
    {
        // The default device is tried only when both names are missing; with just one saved,
        // nothing is started. The answer is -1 either way.
        if (saved.protocol.empty() && saved.driver.empty())
            startDefaultDevice(app);
        return -1;
    }
    const int protocol =
        indexOf(saved.protocol, app.getProtocolCount(), &Application::getProtocolName, app);
    if (protocol < 0 || app.selectProtocol(protocol) != 0)
        return -2;
    // The driver list is read only now because it belongs to the protocol selected above.
    const int driver =
        indexOf(saved.driver, app.getDriverCount(), &Application::getDriverName, app);
    if (driver < 0 || app.selectDriver(driver) != 0)
        return -2;
    if (saved.latency > 0)
        app.setLatency(saved.latency);
    if (saved.sampleRate > 0)
    {
        app.setDeviceSampleRate(saved.sampleRate);
        app.setInstrumentsSampleRate(static_cast<float>(saved.sampleRate));
    }
    return 0;
}

void saveSettings(const Application& app)
{
    const int protocol = app.getCurrentProtocol();
    const int driver = app.getCurrentDriver();
    // With no device selected the stored names stay as they are, so a session without its device
    // does not erase the user's choice.
    if (protocol >= 0 && driver >= 0)
    {
        writeText(settings::kSettingsKey, "protocol", app.getProtocolName(protocol));
        writeText(settings::kSettingsKey, "driver", app.getDriverName(driver));
        writeText(settings::kSettingsKey, "latency", std::to_string(app.getLatency()));
        // The rate is cut to a whole number because readInt refuses a decimal point.
        writeText(settings::kSettingsKey, "srate",
                  std::to_string(static_cast<int>(app.getSampleRate())));
    }
    writeText(settings::kSettingsKey, "knobmode", std::to_string(app.getKnobMode()));
}

std::vector<std::string> readRecentFiles()
{
    std::vector<std::string> files;
    for (int i = 1; i <= settings::kRecentFileCount; ++i)
    {
        const std::string path = readText(settings::kRecentKey, "File" + std::to_string(i));
        // Gaps close up: with only File1 and File3 stored, the list has two entries. Whether the
        // files still exist is not checked here.
        if (!path.empty())
            files.push_back(path);
    }
    return files;
}

void writeRecentFiles(const std::vector<std::string>& files)
{
    // An entry past the list is written empty, which reads as no entry.
    for (int i = 0; i < settings::kRecentFileCount; ++i)
    {
        const std::size_t at = static_cast<std::size_t>(i);
        // With two files, File3 to File10 are written empty, which clears older entries; files
        // after the tenth are not stored.
        writeText(settings::kRecentKey, "File" + std::to_string(i + 1),
                  at < files.size() ? files[at] : std::string());
    }
}
