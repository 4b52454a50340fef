/*
 * Turns a parameter's stored value into the text shown for it. formatDisplayText blanks the
 * buffer, reads the value through ProgramValues and picks by id the curve and format, with small
 * helpers for the shapes that several parameters share. Some texts depend on a second parameter,
 * such as a sync switch or an oscillator's range, so they can change while their own value does
 * not. Asking for a wave or width text can also write the width back, which is why the record is
 * not const.
 */
#include "DisplayTexts.h"

#include "BoundedText.h"
#include "ParameterTable.h"
#include "StepSelectors.h"
#include "ValueCurves.h"

#include <cmath>

namespace
{
// The fine-tune display maps each end of the curve to 100 %.
constexpr double kFineDownPercent = 1781.71537451;
// The shown percentage is the ratio's distance from 1 times these factors: 100 / 1781.715 =
// 0.0561, so -100 % is a ratio of 0.9439, and 100 / 1681.715 = 0.0595, so +100 % is 1.0595. These
// are one equal-tempered semitone down and up.
constexpr double kFineUpPercent = 1681.71537451;
// Sizes the name tables below and is also the step count given to stepIndex, so the tables and the
// selection change together.
constexpr int kFifths = 5;

constexpr const char* kArpModeNames[kFifths] = {"key match ", "Random ", "backward-forward ",
                                                "decreasing ", "increassing"};
constexpr const char* kArpOctaveNames[kFifths] = {"1 octave  ", "2 octaves ", "3 octaves ",
                                                  "4 octaves ", "5 octaves "};
constexpr const char* kArpRepeatNames[kFifths] = {"1 Repeat ", "2 Repeat ", "3 Repeat ",
                                                  "4 Repeat ", "5 Repeat "};

// A program's values as the texts read them: a value that is not finite shows as 0.
class ProgramValues
{
public:
    explicit ProgramValues(ProgramRecord& program) : program(program) {}

    float operator[](Param::Id id) const
    {
        // An id without a slot gives a negative number and reads as 0; formatDisplayText relies on
        // this, since it reads the value before it knows whether the id has a text.
        const int slot = parameterSlot(id);
        const float v = slot >= 0 ? loadValue(program, slot) : 0.0f;
        return std::isfinite(v) ? v : 0.0f;
    }

    bool on(Param::Id id) const { return (*this)[id] >= 0.5f; }

    // A waveform's choice of width goes back into the program as setParameter leaves it.
    void keepWidth(Param::Id id, float width)
    {
        // Stores only on a difference, so showing a text leaves the record untouched when the
        // selector kept the width.
        if (width != (*this)[id])
            storeValue(program, parameterSlot(id), width);
    }

private:
    ProgramRecord& program;
};

struct Text
{
    char* buffer;
    std::size_t capacity;
};

// A negative ratio stands for a division of the tempo: -2 gives "Tempo/2.0", 1 gives "Tempo" and
// 1.5 gives "Tempo*1.5".
void tempoText(Text out, float ratio)
{
    if (ratio < 0.0f)
        formatText(out.buffer, out.capacity, "Tempo/%.1f", -ratio);
    else if (ratio == 1.0f)
        copyText(out.buffer, out.capacity, "Tempo");
    else
        formatText(out.buffer, out.capacity, "Tempo*%.1f", ratio);
}

// Levels always show table A, the mixer's level without the saturator.
void levelText(Text out, float value)
{
    // The bottom has a fixed text because the logarithm of a zero level would be minus infinity.
    // Above it, a curve result of 0.5 shows as "-6.02 dB".
    if (value <= 0.0f)
        copyText(out.buffer, out.capacity, "-200 dB");
    else
        formatText(out.buffer, out.capacity, "%.2f dB", 20.0 * std::log10(levelCurve(value, 0.0f)));
}

void fineTuneText(Text out, float value)
{
    // The format supplies the sign, so each half computes a distance from 1 that is positive on
    // its side. The two ends have fixed texts without decimals.
    const double ratio = fineTuneCurve(value);
    if (value == 0.0f)
        copyText(out.buffer, out.capacity, "-100 %");
    else if (value > 0.0f && value < 0.5f)
        formatText(out.buffer, out.capacity, "-%.4f %%", (1.0 - ratio) * kFineDownPercent);
    else if (value >= 1.0f)
        copyText(out.buffer, out.capacity, "+100 %");
    else
        formatText(out.buffer, out.capacity, "+%.4f %% ", (ratio - 1.0) * kFineUpPercent);
}

void contourTimeText(Text out, float (*curve)(float, float&), float value)
{
    float shownMs = 0.0f;
    // The curve's return value is dropped on purpose: the time to show is what it writes through
    // its second parameter.
    curve(value, shownMs);
    formatText(out.buffer, out.capacity, "%.2f ms", shownMs);
}

void twoDecimals(Text out, double value)
{
    formatText(out.buffer, out.capacity, "%.2f ", value);
}

// The width text or the name of an oscillator's waveform, as its wave selector gives them.
WaveChoice waveOf(ProgramValues& values, int oscillator)
{
    // The oscillator index runs from 0 to 2 and is not checked; callers get it by subtracting the
    // first id of a group, so the three wave ids, and the three width ids, must stay consecutive.
    static constexpr Param::Id kWaves[3] = {Param::WAVE_OSC1, Param::WAVE_OSC2, Param::WAVE_OSC3};
    static constexpr Param::Id kWidths[3] = {Param::WIDTH_OSC1, Param::WIDTH_OSC2,
                                             Param::WIDTH_OSC3};
    float width = values[kWidths[oscillator]];
    const WaveChoice choice = oscillator < 2
                                  ? oscWaveChoice(values[kWaves[oscillator]], width, false, 0.0f)
                                  : osc3WaveChoice(values[kWaves[oscillator]], width, false, 0.0f);
    // The selector may have changed the local width, so it goes back to the program even when only
    // the waveform's name was asked for.
    values.keepWidth(kWidths[oscillator], width);
    return choice;
}
} // namespace

void formatDisplayText(ProgramRecord& program, int32_t id, char* buffer, std::size_t capacity)
{
    const Text out{buffer, capacity};
    // Ids without a case below thus end with an empty text instead of the buffer's old contents.
    copyText(buffer, capacity, "");
    ProgramValues values(program);
    const float v = values[static_cast<Param::Id>(id)];
    float shown = 0.0f;

    switch (id)
    {
    case Param::VOLUME:
    case Param::LEVEL_OSC1:
    case Param::LEVEL_OSC2:
    case Param::LEVEL_OSC3:
    case Param::LEVEL_NOISE:
    case Param::LEVEL_EXT:
        levelText(out, v);
        break;
    case Param::PORTAMENTO:
        glideCurve(v, shown);
        twoDecimals(out, shown);
        break;
    case Param::TUNE:
        // The middle is zero: 0.5 shows "0.0000 ", 0.75 shows "2.5000 " and 0 shows "-5.0000 ".
        formatText(buffer, capacity, "%.4f ", (v - 0.5f) * 10.0f);
        break;
    case Param::DETUNE_VOIES:
    case Param::DEPTH_CHORUS:
    case Param::DEPTH_DELAI_LEFT:
    case Param::DEPTH_DELAI_RIGHT:
        twoDecimals(out, v);
        break;
    case Param::SPEED_CHORUS:
        formatText(buffer, capacity, "%.2f Hz", chorusRateCurve(v));
        break;
    case Param::DRY_WET_CHORUS:
    case Param::DRY_WET_DELAI:
        formatText(buffer, capacity, "Wet:%.2f %% Dry:%.2f %% ", 100.0f * v, 100.0f * (1.0f - v));
        break;
    case Param::SPEED_DELAI_LEFT:
    case Param::SPEED_DELAI_RIGHT:
        // The same stored value reads as a tempo ratio or as milliseconds, depending on the sync
        // switch.
        if (values.on(Param::SYNC_DELAI))
            tempoText(out, tempoRatioCurve(v));
        else
            formatText(buffer, capacity, "%.2f ms", delayTimeCurve(v));
        break;
    case Param::PITCH_BEND:
        twoDecimals(out, 2.0f * v - 1.0f);
        break;
    case Param::MODULATION_WHEEL_CONTROL:
        if (v == 0.0f)
            formatText(buffer, capacity, "%.2f no-modulation", v);
        else
            twoDecimals(out, v);
        break;
    case Param::MIXE_MODULATION:
        if (v == 0.0f || v == 1.0f)
            formatText(buffer, capacity, "%.2f no-modulation", v);
        else
            twoDecimals(out, v);
        break;
    case Param::FINE_OSC2:
    case Param::FINE_OSC3:
        fineTuneText(out, v);
        break;
    case Param::WIDTH_OSC1:
    case Param::WIDTH_OSC2:
    case Param::WIDTH_OSC3:
        copyText(buffer, capacity, waveOf(values, id - Param::WIDTH_OSC1).widthText);
        break;
    case Param::CUT_OFF:
    {
        // The call needs its own statement: it fills shown, and inside the argument list below
        // shown might be read before it was written, as the order of evaluation is not fixed.
        const float hz = cutoffCurve(v, shown);
        formatText(buffer, capacity, "%.2f : %.2f Hz", shown, hz);
        break;
    }
    case Param::EMPHASIS:
        twoDecimals(out, 10.0f * v);
        break;
    case Param::AMOUNT:
        formatText(buffer, capacity, "%.2f %%", 100.0f * v);
        break;
    case Param::TEMPS_ATTAQUE_VCF:
        contourTimeText(out, vcfAttackCurve, v);
        break;
    case Param::TEMPS_DECAY_VCF:
        contourTimeText(out, vcfDecayCurve, v);
        break;
    case Param::TEMPS_ATTAQUE_VCA:
        contourTimeText(out, vcaAttackCurve, v);
        break;
    case Param::LEVEL_SUSTAIN_VCF:
    case Param::LEVEL_SUSTAIN_VCA:
        sustainCurve(v, shown);
        twoDecimals(out, shown);
        break;
    case Param::TEMPS_DECAY_VCA:
        // Only the exact top of the range means hold; anything below it shows a time.
        if (v == 1.0f)
            copyText(buffer, capacity, "Note Hold");
        else
            contourTimeText(out, vcaDecayCurve, v);
        break;
    case Param::LFO_RATE:
        if (values.on(Param::LFO_SYNC))
            tempoText(out, tempoRatioCurve(v));
        else
            formatText(buffer, capacity, "%.2f Hz", lfoRateCurve(v));
        break;
    case Param::MODULATION01_AMOUNT:
    case Param::MODULATION02_AMOUNT:
    case Param::MODULATION03_AMOUNT:
    case Param::MODULATION04_AMOUNT:
    case Param::MODULATION05_AMOUNT:
    case Param::MODULATION06_AMOUNT:
        formatText(buffer, capacity, "%.4f ", modAmountCurve(v));
        break;
    case Param::ARP_MODE:
        copyText(buffer, capacity, kArpModeNames[stepIndex(v, kFifths)]);
        break;
    case Param::ARP_SPEED:
        // The control runs backwards: both curves get 1 - v, so a stored 0.25 is looked up at
        // 0.75.
        if (values.on(Param::ARP_SYNC))
            tempoText(out, tempoRatioReversedCurve(1.0f - v));
        else
            formatText(buffer, capacity, "%.2f ms ", delayTimeCurve(1.0f - v));
        break;
    case Param::ARP_OCTAVE:
        copyText(buffer, capacity, kArpOctaveNames[stepIndex(v, kFifths)]);
        break;
    case Param::ARP_REPEAT:
        copyText(buffer, capacity, kArpRepeatNames[stepIndex(v, kFifths)]);
        break;
    case Param::PITCH_BEND_COARSE:
        // Adding 0.5 before truncating rounds to the nearest semitone: 0.3 gives 3.6 + 0.5 = 4.1
        // and shows "04 semi tone".
        formatText(buffer, capacity, "%.2d semi tone",
                   static_cast<int>(truncateToInt(12.0f * v + 0.5f)));
        break;
    case Param::RANGE_OSC1:
        // Oscillator 1 passes a constant 0.5 where the other two pass their ACCORD value; 0.5 is
        // also the default of those parameters.
        copyText(buffer, capacity, oscRangeItem(v, 0.5f).name);
        break;
    case Param::RANGE_OSC2:
        copyText(buffer, capacity, oscRangeItem(v, values[Param::ACCORD_OSC2]).name);
        break;
    case Param::RANGE_OSC3:
        copyText(buffer, capacity, osc3RangeItem(v, values[Param::ACCORD_OSC3]).name);
        break;
    case Param::WAVE_OSC1:
    case Param::WAVE_OSC2:
    case Param::WAVE_OSC3:
        copyText(buffer, capacity, waveOf(values, id - Param::WAVE_OSC1).name);
        break;
    case Param::ACCORD_OSC2:
        // Range and ACCORD each enter the other's text, so a change of either one can alter both
        // displays.
        formatCoarseTune(values[Param::RANGE_OSC2], v, buffer, capacity, true);
        break;
    case Param::ACCORD_OSC3:
        formatCoarseTune(values[Param::RANGE_OSC3], v, buffer, capacity, false);
        break;
    case Param::LFO_WAVE:
        copyText(buffer, capacity, lfoWaveItem(v).name);
        break;
    default:
        break;
    }
}
