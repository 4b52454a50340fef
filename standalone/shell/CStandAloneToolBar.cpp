/*
 * Lays out the routing controls of an instrument window, fills their lists from the engine and
 * draws the load meter. The controls are public members, and apart from the meter's timer nothing
 * is connected here, so the owner of the toolbar must connect them. The constructor creates every
 * control before it calls the fill methods, which write to them. Those methods can be called again
 * after a device change: they block the list's signals and go back to the first entry, so the
 * caller has to restore any earlier selection itself.
 */
#include "CStandAloneToolBar.h"

#include "Application.h"
#include "ShellStrings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>

std::string pairLabel(const std::string& first, const std::string& second)
{
    // Equal names return early, because the shared start would take up the whole second name and
    // leave a label ending in " / ".
    if (first == second)
        return first;
    std::size_t common = 0;
    // For "Out 1" and "Out 2" the shared start is the 4 characters "Out ", so the label becomes
    // "Out 1 / 2".
    while (common < first.size() && common < second.size() && first[common] == second[common])
        ++common;
    return first + " / " + second.substr(common);
}

CCpuMeter::CCpuMeter(std::function<float()> load, QWidget* parent)
    : QWidget(parent), loadSource(std::move(load)), timer(new QTimer(this))
{
    setFixedWidth(kWidth);
    connect(timer, &QTimer::timeout, this, [this] { tick(); });
    timer->start(kIntervalMs);
}

void CCpuMeter::tick()
{
    const float share = loadSource ? loadSource() : 0.0f;
    // A share that is not finite counts as full load; NaN would otherwise pass through the clamp
    // and have no defined conversion to int.
    const float percent = std::isfinite(share) ? std::clamp(share * 100.0f, 0.0f, 100.0f) : 100.0f;
    const int load = static_cast<int>(percent);
    // A redraw happens only when the whole percentage changes: going from 0.492 to 0.497 shows 49
    // both times and paints nothing.
    if (load == shown)
        return;
    shown = load;
    repaint();
}

QColor CCpuMeter::colourOf(int percent)
{
    if (percent < 50)
        return QColor(0, 255, 0);
    if (percent < 80)
        return QColor(255, 255, 0);
    return QColor(255, 0, 0);
}

namespace
{
// A sunken edge one pixel wide: `light` on the bottom and right, `dark` on the top and left.
void drawEdge(QPainter& painter, const QRect& r, const QColor& dark, const QColor& light)
{
    painter.setPen(dark);
    painter.drawLine(r.left(), r.top(), r.right(), r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
    // The light lines come second, so they own the two corners where both colours meet, bottom
    // left and top right.
    painter.setPen(light);
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

// A quaver struck through in red.
QIcon panicIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(2.5, 10.0, 5.5, 4.0));
    painter.fillRect(QRectF(7.0, 2.0, 1.2, 10.0), Qt::black);
    QPainterPath flag;
    flag.moveTo(8.0, 2.0);
    flag.cubicTo(10.0, 4.0, 13.0, 5.0, 11.5, 9.0);
    flag.cubicTo(11.5, 6.5, 10.0, 5.5, 8.0, 5.0);
    painter.drawPath(flag);
    painter.setPen(QPen(QColor(255, 0, 0), 2.0));
    // Drawn last so that the stroke lies over the note.
    painter.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 1.5));
    return QIcon(pixmap);
}

QLabel* addLabel(QToolBar& bar, int stringId, int width)
{
    auto* label = new QLabel(QString::fromUtf8(shell::shellString(stringId)), &bar);
    label->setMinimumWidth(width);
    bar.addWidget(label);
    return label;
}

QComboBox* addList(QToolBar& bar, int width)
{
    auto* list = new QComboBox(&bar);
    list->setFixedWidth(width);
    list->setMaxVisibleItems(16);
    bar.addWidget(list);
    return list;
}

// A spin box whose text the user cannot type into, only step.
QSpinBox* addSpin(QToolBar& bar, int width, int lowest, int highest, int value)
{
    auto* spin = new QSpinBox(&bar);
    // The range must come before the value: a new spin box spans 0 to 99 and would cut 127 to 99
    // and -3 to 0.
    spin->setRange(lowest, highest);
    spin->setValue(value);
    spin->setMinimumWidth(width);
    if (auto* edit = spin->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    bar.addWidget(spin);
    return spin;
}
} // namespace

void CCpuMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect r = rect();
    painter.fillRect(r, Qt::black);
    drawEdge(painter, r, QColor(132, 130, 132), QColor(255, 255, 255));
    // The second edge lies one pixel further in, which makes the frame two pixels wide.
    r.adjust(1, 1, -1, -1);
    drawEdge(painter, r, QColor(0, 0, 0), QColor(214, 211, 206));
    painter.setPen(colourOf(shown));
    // A very low widget would give a negative height, so it is held at 0.
    const QRect text(3, 3, 32, std::max(0, height() - 6));
    painter.drawText(text, Qt::AlignCenter, QString::asprintf("%d%%", shown));
}

CStandAloneToolBar::CStandAloneToolBar(Application& application, QWidget* parent)
    : QToolBar(parent), app(application)
{
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    addLabel(*this, shell::kStringMidiIn, 40);
    midiIn = addList(*this, 130);
    addLabel(*this, shell::kStringChannel, 35);
    // Row 0 stands for all channels, so a row number from 1 to 16 is the channel number itself.
    channel = addList(*this, 40);
    channel->addItem("All");
    for (int c = 1; c <= 16; ++c)
        channel->addItem(QString::number(c));
    range = new QCheckBox(QString::fromUtf8(shell::shellString(shell::kStringRange)), this);
    range->setLayoutDirection(Qt::RightToLeft); // the text on the left of the box
    addWidget(range);
    low = addSpin(*this, 44, kKeyLowest, kKeyHighest, kKeyLowest);
    high = addSpin(*this, 44, kKeyLowest, kKeyHighest, kKeyHighest);
    setRangeEnabled(false);
    addLabel(*this, shell::kStringOctave, 44);
    octave = addSpin(*this, 35, -kOctaveLimit, kOctaveLimit, 0);
    addLabel(*this, shell::kStringIn, 20);
    inputs = addList(*this, 165); // wide enough for JACK's "system:playback_1 / 2"
    addLabel(*this, shell::kStringOut, 28);
    outputs = addList(*this, 165);
    panic = addAction(panicIcon(), "Panic");
    // Capturing the toolbar is sound because the meter is its child and its timer is destroyed
    // with it.
    meter = new CCpuMeter([this] { return app.cpuLoad(); }, this);
    addWidget(meter);

    fillMidiInputs();
    fillPairs();
}

void CStandAloneToolBar::fillMidiInputs()
{
    // Without the blocker, clearing and refilling would signal selection changes to whoever is
    // connected. "All" takes row 0, so input i stands in row i + 1.
    const QSignalBlocker quiet(midiIn);
    midiIn->clear();
    midiIn->addItem("All");
    for (int i = 0; i < app.getMidiInputCount(); ++i)
        midiIn->addItem(QString::fromStdString(app.getMidiInputName(i)));
    midiIn->setCurrentIndex(0);
    midiIn->setEnabled(app.getMidiInputCount() > 0);
}

namespace
{
// The member function pointer lets one loop serve both directions.
void fillPairList(QComboBox& list, int count, std::string (Application::*nameOf)(int) const,
                  const Application& app)
{
    const QSignalBlocker quiet(&list);
    list.clear();
    // Pair i covers channels 2i and 2i + 1. An odd last channel gets no entry: 5 channels give the
    // pairs 0-1 and 2-3.
    for (int i = 0; i < count / 2; ++i)
        list.addItem(
            QString::fromStdString(pairLabel((app.*nameOf)(2 * i), (app.*nameOf)(2 * i + 1))));
    list.setCurrentIndex(0);
}
} // namespace

void CStandAloneToolBar::fillPairs()
{
    fillPairList(*outputs, app.getOutputCount(), &Application::getOutputName, app);
    fillPairList(*inputs, app.getInputCount(), &Application::getInputName, app);
}

void CStandAloneToolBar::setRangeEnabled(bool on)
{
    {
        // Setting the box from code must not look like a click to a connected handler. The two key
        // boxes are only disabled and keep their values.
        const QSignalBlocker quiet(range);
        range->setChecked(on);
    }
    low->setEnabled(on);
    high->setEnabled(on);
}
