// The value texts of the editor's pop-ups, read through the instrument: the expected texts are
// written out as the editor shows them, quirks included, and stay the same under a locale whose
// decimal point is a comma.

#include "InstrumentHarness.h"

#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// One parameter change, made through setParameter before the text is asked.
struct Setting
{
    int32_t id;
    float value;
};

// A parameter id, the values that lead up to its text, and the text expected. A text can depend on
// more than its own parameter: a delay time of 1 reads "5000.00 ms" with SYNC_DELAI at 0 but
// "Tempo*8.0" with it at 1, so such rows set both.
struct TextCase
{
    int32_t id;
    // Applied in the order listed. The list is empty for ids that name no parameter, so nothing is
    // stored for them.
    std::vector<Setting> settings; // stored before the text is asked
    const char* text;
};

const std::vector<TextCase>& textCases()
{
    using namespace Param;
    // Built on the first call and shared by both tests, so the two locales are held to the same
    // texts. Some rows sit on an edge: 0.125 lies exactly between two decimals and is a tie that
    // goes to the even digit, "0.12", while 0.75 of the pitch bend shows as 2 * 0.75 - 1 = "0.50
    // ". Trailing spaces are part of the expected text.
    static const std::vector<TextCase> cases = {
        {VOLUME, {{VOLUME, 0.0f}}, "-200 dB"},
        {VOLUME, {{VOLUME, 1.0f}}, "6.02 dB"},
        {VOLUME, {{VOLUME, 0.6f}}, "0.00 dB"},
        // Levels show table A even with the saturator on.
        {LEVEL_NOISE, {{LEVEL_NOISE, 1.0f}, {SOFT_DIST, 1.0f}}, "6.02 dB"},
        {PORTAMENTO, {{PORTAMENTO, 0.05f}}, "0.50 "},
        {TUNE, {{TUNE, 1.0f}}, "5.0000 "},
        {TUNE, {{TUNE, 0.0f}}, "-5.0000 "},
        {DETUNE_VOIES, {{DETUNE_VOIES, 0.25f}}, "0.25 "},
        {SPEED_CHORUS, {{SPEED_CHORUS, 1.0f}}, "5.00 Hz"},
        {SPEED_CHORUS, {{SPEED_CHORUS, 0.3f}}, "1.00 Hz"},
        {DRY_WET_CHORUS, {{DRY_WET_CHORUS, 0.25f}}, "Wet:25.00 % Dry:75.00 % "},
        {DRY_WET_DELAI, {{DRY_WET_DELAI, 1.0f}}, "Wet:100.00 % Dry:0.00 % "},
        {SPEED_DELAI_LEFT, {{SPEED_DELAI_LEFT, 0.1f}, {SYNC_DELAI, 0.0f}}, "100.00 ms"},
        {SPEED_DELAI_RIGHT, {{SPEED_DELAI_RIGHT, 1.0f}, {SYNC_DELAI, 0.0f}}, "5000.00 ms"},
        {SPEED_DELAI_LEFT, {{SPEED_DELAI_LEFT, 0.0f}, {SYNC_DELAI, 1.0f}}, "Tempo/8.0"},
        {SPEED_DELAI_LEFT, {{SPEED_DELAI_LEFT, 0.5f}, {SYNC_DELAI, 1.0f}}, "Tempo"},
        {SPEED_DELAI_RIGHT, {{SPEED_DELAI_RIGHT, 1.0f}, {SYNC_DELAI, 1.0f}}, "Tempo*8.0"},
        {SPEED_DELAI_RIGHT, {{SPEED_DELAI_RIGHT, 0.4f}, {SYNC_DELAI, 1.0f}}, "Tempo/2.5"},
        {SPEED_DELAI_RIGHT, {{SPEED_DELAI_RIGHT, 0.6f}, {SYNC_DELAI, 1.0f}}, "Tempo*2.0"},
        {PITCH_BEND, {{PITCH_BEND, 0.75f}}, "0.50 "},
        {PITCH_BEND, {{PITCH_BEND, 0.0f}}, "-1.00 "},
        {MODULATION_WHEEL_CONTROL, {{MODULATION_WHEEL_CONTROL, 0.0f}}, "0.00 no-modulation"},
        {MODULATION_WHEEL_CONTROL, {{MODULATION_WHEEL_CONTROL, 0.5f}}, "0.50 "},
        {MIXE_MODULATION, {{MIXE_MODULATION, 1.0f}}, "1.00 no-modulation"},
        {MIXE_MODULATION, {{MIXE_MODULATION, 0.3f}}, "0.30 "},
        {FINE_OSC2, {{FINE_OSC2, 0.0f}}, "-100 %"},
        {FINE_OSC2, {{FINE_OSC2, 0.1f}}, "-35.6343 %"},
        {FINE_OSC3, {{FINE_OSC3, 0.6f}}, "+0.1682 % "},
        {FINE_OSC3, {{FINE_OSC3, 1.0f}}, "+100 %"},
        {WIDTH_OSC1, {{WAVE_OSC1, 0.55f}, {WIDTH_OSC1, 0.3f}}, "0.30 "},
        {WIDTH_OSC2, {{WAVE_OSC2, 0.4f}, {WIDTH_OSC2, 0.3f}}, "0.0"},
        {WIDTH_OSC3, {{WAVE_OSC3, 0.9f}, {WIDTH_OSC3, 0.125f}}, "0.12 "}, // as printf rounds
        {CUT_OFF, {{CUT_OFF, 1.0f}}, "5.00 : 20000.00 Hz"},
        {CUT_OFF, {{CUT_OFF, 0.0f}}, "-5.00 : 20.00 Hz"},
        {CUT_OFF, {{CUT_OFF, 0.5f}}, "0.00 : 1044.00 Hz"},
        {EMPHASIS, {{EMPHASIS, 0.25f}}, "2.50 "},
        {AMOUNT, {{AMOUNT, 0.5f}}, "50.00 %"},
        // The contour times show the time scale, not the engine's times.
        {TEMPS_ATTAQUE_VCF, {{TEMPS_ATTAQUE_VCF, 0.5f}}, "800.00 ms"},
        {TEMPS_DECAY_VCF, {{TEMPS_DECAY_VCF, 0.0f}}, "0.00 ms"},
        {TEMPS_ATTAQUE_VCA, {{TEMPS_ATTAQUE_VCA, 1.0f}}, "25000.00 ms"},
        {LEVEL_SUSTAIN_VCF, {{LEVEL_SUSTAIN_VCF, 0.15f}}, "1.50 "},
        {LEVEL_SUSTAIN_VCA, {{LEVEL_SUSTAIN_VCA, 1.0f}}, "10.00 "},
        {TEMPS_DECAY_VCA, {{TEMPS_DECAY_VCA, 1.0f}}, "Note Hold"},
        {TEMPS_DECAY_VCA, {{TEMPS_DECAY_VCA, 0.5f}}, "800.00 ms"},
        {LFO_RATE, {{LFO_RATE, 1.0f}, {LFO_SYNC, 0.0f}}, "50.00 Hz"},
        {LFO_RATE, {{LFO_RATE, 0.0f}, {LFO_SYNC, 1.0f}}, "Tempo/8.0"},
        {MODULATION01_AMOUNT, {{MODULATION01_AMOUNT, 0.0f}}, "-1.0000 "},
        {MODULATION03_AMOUNT, {{MODULATION03_AMOUNT, 0.5f}}, "0.0000 "},
        {MODULATION06_AMOUNT, {{MODULATION06_AMOUNT, 1.0f}}, "1.0000 "},
        {ARP_MODE, {{ARP_MODE, 0.0f}}, "key match "},
        {ARP_MODE, {{ARP_MODE, 0.2f}}, "Random "},
        {ARP_MODE, {{ARP_MODE, 0.5f}}, "backward-forward "},
        {ARP_MODE, {{ARP_MODE, 0.7f}}, "decreasing "},
        {ARP_MODE, {{ARP_MODE, 1.0f}}, "increassing"},
        {ARP_SPEED, {{ARP_SPEED, 1.0f}, {ARP_SYNC, 0.0f}}, "0.20 ms "},
        {ARP_SPEED, {{ARP_SPEED, 0.5f}, {ARP_SYNC, 0.0f}}, "500.00 ms "},
        {ARP_SPEED, {{ARP_SPEED, 0.0f}, {ARP_SYNC, 1.0f}}, "Tempo/8.0"},
        {ARP_SPEED, {{ARP_SPEED, 1.0f}, {ARP_SYNC, 1.0f}}, "Tempo*8.0"},
        {ARP_OCTAVE, {{ARP_OCTAVE, 0.0f}}, "1 octave  "},
        {ARP_OCTAVE, {{ARP_OCTAVE, 1.0f}}, "5 octaves "},
        {ARP_REPEAT, {{ARP_REPEAT, 0.3f}}, "2 Repeat "},
        {PITCH_BEND_COARSE, {{PITCH_BEND_COARSE, 1.0f}}, "12 semi tone"},
        {PITCH_BEND_COARSE, {{PITCH_BEND_COARSE, 0.0f}}, "00 semi tone"},
        {PITCH_BEND_COARSE, {{PITCH_BEND_COARSE, 0.5f}}, "06 semi tone"},
        {RANGE_OSC1, {{RANGE_OSC1, 1.0f / 6.0f}}, "32'"},
        {RANGE_OSC2, {{RANGE_OSC2, 0.99f}}, "2'"},
        {RANGE_OSC3, {{RANGE_OSC3, 0.0f}}, "LowMono"},
        {RANGE_OSC3, {{RANGE_OSC3, 6.0f / 7.0f}}, "2'"},
        {WAVE_OSC1, {{WAVE_OSC1, 0.0f}}, "triangular"},
        {WAVE_OSC2, {{WAVE_OSC2, 0.2f}}, "saw-triangular"},
        {WAVE_OSC3, {{WAVE_OSC3, 0.2f}}, "inverted saw"},
        {WAVE_OSC3, {{WAVE_OSC3, 0.9f}}, "narrow rectangular"},
        {ACCORD_OSC2, {{ACCORD_OSC2, 0.0f}, {RANGE_OSC2, 0.0f}}, "-12 semi-tone"},
        {ACCORD_OSC3, {{ACCORD_OSC3, 0.0f}, {RANGE_OSC3, 1.0f / 7.0f}}, "-48 semi-tone"},
        {ACCORD_OSC3, {{ACCORD_OSC3, 1.0f}, {RANGE_OSC3, 0.5f}}, "12 semi-tone"},
        {LFO_WAVE, {{LFO_WAVE, 0.5f}}, "square"},
        // Parameters without a text, and ids that name none.
        {EXPRESSION, {{EXPRESSION, 0.5f}}, ""},
        {ON_GLIDE, {{ON_GLIDE, 1.0f}}, ""},
        {PARAM_FREQ_ECOUT, {}, ""},
        {MODULATION01_OUTPUT, {{MODULATION01_OUTPUT, 3.0f}}, ""},
        {64, {}, ""},
        {-1, {}, ""},
    };
    return cases;
}

void expectEveryText()
{
    for (const TextCase& c : textCases())
    {
        // A new instrument for each row keeps settings such as SOFT_DIST or LFO_SYNC from reaching
        // the rows after it.
        InstrumentHarness harness;
        Tessaphon& t = harness.instrument();
        for (const Setting& s : c.settings)
            t.setParameter(s.id, s.value);
        // Compared as a std::string, so the contents decide. EXPECT_EQ on two character pointers
        // would compare addresses.
        EXPECT_EQ(std::string(t.getParameterDisplayText(c.id)), c.text) << "parameter " << c.id;
    }
}

// A locale whose decimal point is a comma, made for this test in a folder of its own.
class CommaLocale
{
public:
    // Builds the locale with localedef and switches the whole process to it. If either step fails,
    // active stays false and the object still exists, so the destructor clears the folder in that
    // case too.
    CommaLocale()
    {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        folder = std::filesystem::temp_directory_path() /
                 ("tessaphon-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // The quotes keep a temporary path with spaces in one piece for the shell. The tool's
        // output is dropped because its exit status is all that is used.
        const std::string command = "localedef -i de_DE -f UTF-8 '" +
                                    (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        // This has to come before setlocale, which looks for the compiled locale in the folder
        // LOCPATH names.
        setenv("LOCPATH", folder.c_str(), 1);
        // setlocale returns null when it cannot find or load the locale, and then leaves the
        // current one in place.
        active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale()
    {
        // The locale belongs to the process, not to this object. Without the return to "C", tests
        // that run later in the same binary would format numbers with a comma.
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
        std::error_code ignored;
        // The overload with an error code reports a failed removal without throwing; an exception
        // leaving a destructor would end the program.
        std::filesystem::remove_all(folder, ignored);
    }

    // True when the locale is in force and printf writes its decimal comma.
    bool inForce() const
    {
        char text[16];
        // Formatting a real number shows whether the comma takes effect: 0.5 must come out as
        // "0,50". A successful setlocale alone would not prove that.
        std::snprintf(text, sizeof text, "%.2f", 0.5);
        return active && std::string(text) == "0,50";
    }

private:
    std::filesystem::path folder;
    bool active = false;
};
} // namespace

TEST(DisplayTexts, EveryParameterShowsItsText)
{
    expectEveryText();
}

TEST(DisplayTexts, ADecimalCommaLocaleChangesNoText)
{
    // The object must live until expectEveryText has returned, since its destructor puts the old
    // locale back. A skip returns from the test body, so the cleanup runs then as well.
    CommaLocale locale;
    if (!locale.inForce())
        GTEST_SKIP() << "no decimal-comma locale could be made here (localedef and de_DE)";
    expectEveryText();
}

TEST(DisplayTexts, ShowingASawtoothStoresItsWidthAsAChangeToItWould)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    t.setParameter(Param::WAVE_OSC1, 0.4f); // sawtooth
    // Each width is set after its waveform, so 0.3 is the last value the test writes to it before
    // the texts are asked.
    t.setParameter(Param::WIDTH_OSC1, 0.3f);
    t.setParameter(Param::WAVE_OSC3, 0.2f); // inverted saw
    t.setParameter(Param::WIDTH_OSC3, 0.3f);
    t.setParameter(Param::WAVE_OSC2, 0.6f); // square: its width counts and stays
    t.setParameter(Param::WIDTH_OSC2, 0.3f);
    // The texts are asked before the widths are read back, because the test is about what asking
    // leaves stored. Either parameter of the pair will do: oscillator 1 is asked for its waveform,
    // oscillator 3 for its width.
    EXPECT_STREQ(t.getParameterDisplayText(Param::WAVE_OSC1), "sawtooth");
    EXPECT_STREQ(t.getParameterDisplayText(Param::WIDTH_OSC3), "0.0");
    EXPECT_STREQ(t.getParameterDisplayText(Param::WAVE_OSC2), "square");
    // The 0.3 written above is gone for both saws: the sawtooth now holds 0.5 and the inverted saw
    // 0.0. The square keeps its 0.3, which shows that the replacement depends on the waveform.
    EXPECT_EQ(t.getParameter(Param::WIDTH_OSC1), 0.5f);
    EXPECT_EQ(t.getParameter(Param::WIDTH_OSC3), 0.0f);
    EXPECT_EQ(t.getParameter(Param::WIDTH_OSC2), 0.3f);
}
