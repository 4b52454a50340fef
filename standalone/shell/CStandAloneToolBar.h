#pragma once

// The routing toolbar across the top of an instrument window: the MIDI-in port and channel, the
// key range with its low and high keys, the octave, the input and output pairs, the panic
// button and the load meter. The window connects the controls to its instrument.
//
//     CStandAloneToolBar bar(app);            // the lists filled from the engine
//     bar.octave->value();                    // -3 to 3
//     bar.fillPairs();                        // again, after a device change

#include <QColor>
#include <QToolBar>
#include <QWidget>

#include <functional>
#include <string>

class Application;
class QAction;
class QCheckBox;
class QComboBox;
class QSpinBox;
class QTimer;

// The label of a pair of channels: the first name, then " / " and what of the second name
// follows the longest start the two names share; one name when both are equal.
std::string pairLabel(const std::string& first, const std::string& second);

// The share of the audio time the engine spends, in percent, redrawn when it changes.
class CCpuMeter : public QWidget
{
public:
    static constexpr int kIntervalMs = 500;
    static constexpr int kWidth = 40;

    // The load source answers a share (1.0 for all of the time).
    explicit CCpuMeter(std::function<float()> load, QWidget* parent = nullptr);

    // Reads the load now, as the timer does: truncated to whole percent, held to 0 to 100.
    void tick();
    int shownLoad() const { return shown; }
    // Green below 50, yellow from 50 to 79, red from 80.
    static QColor colourOf(int percent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<float()> loadSource;
    QTimer* timer = nullptr;
    int shown = 0;
};

class CStandAloneToolBar : public QToolBar
{
public:
    static constexpr int kKeyLowest = 0;
    static constexpr int kKeyHighest = 127;
    static constexpr int kOctaveLimit = 3;

    explicit CStandAloneToolBar(Application& app, QWidget* parent = nullptr);

    // "All" and every MIDI input, selection 0; disabled without an input.
    void fillMidiInputs();
    // The pairs of the current device's outputs and inputs, selection 0.
    void fillPairs();
    // The four key-range controls on or off.
    void setRangeEnabled(bool on);

    QComboBox* midiIn = nullptr;
    QComboBox* channel = nullptr;
    QCheckBox* range = nullptr;
    QSpinBox* low = nullptr;
    QSpinBox* high = nullptr;
    QSpinBox* octave = nullptr;
    QComboBox* inputs = nullptr;
    QComboBox* outputs = nullptr;
    QAction* panic = nullptr;
    CCpuMeter* meter = nullptr;

private:
    Application& app;
};
