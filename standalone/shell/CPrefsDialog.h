#pragma once

// The preferences dialog: the audio protocol, the driver ("none" first), the sample rates the
// device accepts, the latency on a slider applied when the thumb is let go (or the driver's own
// panel where it has one), and the editors' knob mode. Every change goes to the engine at once;
// the settings are written at the program's end.
//
//     CPrefsDialog dialog(app, [&] { shell.devicesChanged(); }, window);
//     dialog.exec();

#include <QDialog>

#include <functional>

class Application;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

class CPrefsDialog : public QDialog
{
public:
    // The rates offered, in this order, where the device accepts them.
    static constexpr int kSampleRates[] = {11025, 22050, 24000, 32000, 33075,
                                           36000, 44100, 48000, 96000};

    // `devicesChanged` runs after every protocol or driver change.
    CPrefsDialog(Application& app, std::function<void()> devicesChanged, QWidget* parent = nullptr);

    // The handlers, also reached directly by tests.
    void onProtocolChange(int selection);
    void onDriverChange(int selection);
    void onSampleRateChange(int selection);
    void onKnobModeChange(int selection);
    void onControlPanel();
    void onLatencyReleased();

    QComboBox* protocols = nullptr;
    QComboBox* drivers = nullptr;
    QComboBox* sampleRates = nullptr;
    QLabel* latencyLabel = nullptr;
    QSlider* latency = nullptr;
    QPushButton* controlPanel = nullptr;
    QComboBox* knobModes = nullptr;
    QPushButton* ok = nullptr;

private:
    void fillDrivers();
    void updateLatencyControls();
    void fillSampleRates();
    void showLatency(int frames);

    Application& app;
    std::function<void()> changed;
};
