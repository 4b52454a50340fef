/*
 * Builds the audio preferences form and turns what the user does in it into calls on the engine.
 * The constructor fills the lists from the engine before it connects their signals, so opening the
 * dialog changes no setting. A protocol change refills the drivers, then the latency controls,
 * then the sample rates; a driver change reselects the driver and refills the last two. The
 * refills block the signals of the lists they write to, so that they do not run the handlers as if
 * the user had chosen something.
 */
#include "CPrefsDialog.h"

#include "Application.h"
#include "MessageBox.h"
#include "ShellStrings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cstdio>
#include <string>

namespace
{
QString text(int id)
{
    return QString::fromUtf8(shell::shellString(id));
}

// "<what> <name>\n(Error <code>)" in an error box.
void showSelectionError(int what, const std::string& name, int code)
{
    // The text is cut to fit 511 bytes and its terminator, so a long device name cannot overrun
    // the buffer.
    char message[512];
    std::snprintf(message, sizeof message, "%s %s\n(Error %d)", shell::shellString(what),
                  name.c_str(), code);
    platform::messageBox(message, shell::shellString(shell::kStringApplicationTitle),
                         platform::kMessageBoxOk);
}

// The duration is truncated, not rounded: 512 frames at 44100 Hz last 11.6 ms and give 11. The
// check first keeps a missing rate from becoming a division by zero.
int milliseconds(int frames, float rate)
{
    if (frames < 1 || rate <= 0.0f)
        return 0;
    return static_cast<int>(static_cast<double>(frames) * 1000.0 / rate);
}
} // namespace

CPrefsDialog::CPrefsDialog(Application& application, std::function<void()> devicesChanged,
                           QWidget* parent)
    : QDialog(parent), app(application), changed(std::move(devicesChanged))
{
    setWindowTitle(text(shell::kStringPreferencesTitle));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    protocols = new QComboBox(this);
    drivers = new QComboBox(this);
    sampleRates = new QComboBox(this);
    latencyLabel = new QLabel(this);
    latency = new QSlider(Qt::Horizontal, this);
    latency->setTickPosition(QSlider::TicksBelow);
    controlPanel = new QPushButton(shell::userLanguage() == shell::Language::French
                                       ? "Panneau de configuration"
                                       : "Control Panel",
                                   this);
    knobModes = new QComboBox(this);
    ok = new QPushButton("OK", this);
    ok->setDefault(true);
    for (QComboBox* list : {protocols, drivers, sampleRates, knobModes})
        list->setMinimumWidth(170);

    grid->addWidget(new QLabel(text(shell::kStringProtocolLabel), this), 0, 0);
    grid->addWidget(protocols, 0, 1);
    grid->addWidget(new QLabel(text(shell::kStringDriverLabel), this), 1, 0);
    grid->addWidget(drivers, 1, 1);
    grid->addWidget(new QLabel(text(shell::kStringSampleRateLabel), this), 2, 0);
    grid->addWidget(sampleRates, 2, 1);
    grid->addWidget(latencyLabel, 3, 0);
    grid->addWidget(latency, 3, 1);
    // The button shares its grid cell with the slider, which works because updateLatencyControls()
    // shows one and hides the other.
    grid->addWidget(controlPanel, 3, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(text(shell::kStringKnobModeLabel), this), 4, 0);
    grid->addWidget(knobModes, 4, 1);
    grid->addWidget(ok, 5, 1, Qt::AlignRight);
    grid->setRowMinimumHeight(5, 36);

    {
        const QSignalBlocker quiet(protocols);
        for (int i = 0; i < app.getProtocolCount(); ++i)
            protocols->addItem(QString::fromStdString(app.getProtocolName(i)));
        protocols->setCurrentIndex(app.getCurrentProtocol());
    }
    fillDrivers();
    updateLatencyControls();
    fillSampleRates();
    {
        const QSignalBlocker quiet(knobModes);
        // The three knob mode strings have consecutive ids, so a row number is also the mode
        // number that getKnobMode() and setKnobMode() use.
        for (int id = shell::kStringKnobCircular; id <= shell::kStringKnobCircular + 2; ++id)
            knobModes->addItem(text(id));
        knobModes->setCurrentIndex(app.getKnobMode());
    }

    connect(protocols, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int selection) { onProtocolChange(selection); });
    connect(drivers, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int selection) { onDriverChange(selection); });
    connect(sampleRates, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int selection) { onSampleRateChange(selection); });
    connect(knobModes, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int selection) { onKnobModeChange(selection); });
    // Only letting go of the thumb emits this signal. Dragging does not reach the engine, and
    // neither does the setValue() in updateLatencyControls().
    connect(latency, &QSlider::sliderReleased, this, [this] { onLatencyReleased(); });
    connect(controlPanel, &QPushButton::clicked, this, [this] { onControlPanel(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CPrefsDialog::fillDrivers()
{
    const QSignalBlocker quiet(drivers);
    drivers->clear();
    drivers->addItem("none");
    for (int i = 0; i < app.getDriverCount(); ++i)
        drivers->addItem(QString::fromStdString(app.getDriverName(i)));
    // Row 0 is "none", so driver i stands in row i + 1 and a current driver of -1 selects "none".
    drivers->setCurrentIndex(app.getCurrentDriver() + 1);
}

void CPrefsDialog::updateLatencyControls()
{
    if (app.hasControlPanel())
    {
        latency->hide();
        latencyLabel->hide();
        controlPanel->show();
        return;
    }
    latency->show();
    latencyLabel->show();
    controlPanel->hide();
    int lowest = 0;
    int highest = 0;
    int granularity = 0;
    app.getBufferSizeLimits(lowest, highest, granularity);
    const int frames = app.getLatency();
    showLatency(frames);
    // An empty span leaves nothing to choose: the slider is disabled, while the label above has
    // already been given the current latency.
    if (lowest >= highest)
    {
        latency->setEnabled(false);
        return;
    }
    latency->setEnabled(true);
    // About ten marks over the span: 64 to 1024 frames gives one every 96. A span below 10 gives
    // 0, which lets Qt pick the spacing.
    latency->setTickInterval((highest - lowest) / 10);
    // The range has to be set before the value, since the slider clamps a value to the range it
    // has at that moment.
    latency->setRange(lowest, highest);
    if (granularity > 0)
        latency->setSingleStep(granularity);
    if (frames > 0)
        latency->setValue(frames);
}

void CPrefsDialog::fillSampleRates()
{
    const QSignalBlocker quiet(sampleRates);
    sampleRates->clear();
    const float current = app.getSampleRate();
    for (int rate : kSampleRates)
    {
        // The engine answers 0 for a rate it accepts; the others are left out of the list.
        if (app.canSampleRate(rate) != 0)
            continue;
        sampleRates->addItem(QString::number(rate), rate);
        // The rates are whole numbers that a float holds exactly, so plain equality works. If the
        // current rate is not listed, the first entry stays selected, as Qt selects it when it is
        // added to an empty list.
        if (static_cast<float>(rate) == current)
            sampleRates->setCurrentIndex(sampleRates->count() - 1);
    }
}

void CPrefsDialog::showLatency(int frames)
{
    char label[128];
    // The string is itself the printf format and is given one int, so its translations must keep a
    // matching placeholder.
    std::snprintf(label, sizeof label, shell::shellString(shell::kStringLatencyLabel),
                  milliseconds(frames, app.getSampleRate()));
    latencyLabel->setText(QString::fromUtf8(label));
}

void CPrefsDialog::onProtocolChange(int selection)
{
    const int result = app.selectProtocol(selection);
    if (result != 0)
        showSelectionError(shell::kStringProtocolError, app.getProtocolName(selection), result);
    // These run after a failure too, so that the controls follow what the engine then reports.
    // Blocking the driver list keeps the refill from calling onDriverChange().
    fillDrivers();
    updateLatencyControls();
    fillSampleRates();
    if (changed)
        changed();
}

void CPrefsDialog::onDriverChange(int selection)
{
    // Undoes the offset of the "none" row: row 3 is driver 2, and row 0 becomes -1.
    const int index = selection - 1;
    const int result = app.selectDriver(index);
    if (result != 0)
        showSelectionError(shell::kStringDriverError, app.getDriverName(index), result);
    {
        // The list shows the driver the engine then runs.
        const QSignalBlocker quiet(drivers);
        drivers->setCurrentIndex(app.getCurrentDriver() + 1);
    }
    updateLatencyControls();
    fillSampleRates();
    if (changed)
        changed();
}

void CPrefsDialog::onSampleRateChange(int selection)
{
    // A combo box reports -1 when it has no selection, and such a row has no rate to read.
    if (selection < 0)
        return;
    // The device's rate afterwards, also when it refused this one.
    (void)app.setDeviceSampleRate(sampleRates->itemData(selection).toInt());
    app.setInstrumentsSampleRate(app.getSampleRate());
    // The same number of frames lasts a different time at the new rate: 512 frames are 11 ms at
    // 44100 Hz but 5 ms at 96000 Hz.
    updateLatencyControls();
}

void CPrefsDialog::onKnobModeChange(int selection)
{
    if (selection >= 0)
        app.setKnobMode(selection);
}

void CPrefsDialog::onControlPanel()
{
    if (app.hasControlPanel())
        app.showControlPanel();
}

void CPrefsDialog::onLatencyReleased()
{
    const int frames = latency->value();
    if (app.setLatency(frames) != 0)
        platform::messageBox(shell::shellString(shell::kStringLatencyError),
                             shell::shellString(shell::kStringApplicationTitle),
                             platform::kMessageBoxOk);
    showLatency(frames);
}
