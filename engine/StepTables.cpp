#include "StepTables.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Sizes fixed by the oscillators.
struct TableShape
{
    int32_t length;
    int32_t oversampling;
};
constexpr TableShape kShapes[3] = {{16384, 512}, {34950, 1024}, {40400, 2048}};

// The slope is a low-pass whose stop band begins at the Nyquist frequency, so no harmonic above
// it folds back louder than the stop band allows. A Kaiser window of this attenuation needs a
// transition of (A - 8) / (14.36 T) cycles per sample for a span of T samples; the cutoff sits
// in its middle.
constexpr double kStopBandDb = 72.0;
constexpr double kKaiserBeta = 0.1102 * (kStopBandDb - 8.7);

double cutoffFor(const TableShape& shape)
{
    const double span = static_cast<double>(shape.length) / shape.oversampling;
    const double transition = (kStopBandDb - 8.0) / (14.36 * span);
    return 0.5 - transition / 2.0;
}

double besselI0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 60; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

// The slope at every point, summed into a step normalised to end at exactly 1.
std::vector<float> buildStep(const TableShape& shape)
{
    const int32_t length = shape.length;
    const double centre = length / 2;
    const double halfSpan = centre / shape.oversampling; // output samples each side
    std::vector<double> slope(static_cast<std::size_t>(length));
    const double windowNorm = besselI0(kKaiserBeta);
    for (int32_t j = 0; j < length; ++j)
    {
        const double x = (j - centre) / shape.oversampling;
        const double r = x / halfSpan;
        const double window =
            r * r < 1.0 ? besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / windowNorm : 0.0;
        const double cutoff = cutoffFor(shape);
        const double a = 2.0 * kPi * cutoff * x;
        const double sinc = x == 0.0 ? 1.0 : std::sin(a) / a;
        slope[static_cast<std::size_t>(j)] = 2.0 * cutoff * sinc * window;
    }
    // Each point holds the area up to it, its own slope counted half, so the centre is 0.5.
    std::vector<double> area(static_cast<std::size_t>(length));
    double running = 0.0;
    for (int32_t j = 0; j < length; ++j)
    {
        const double s = slope[static_cast<std::size_t>(j)];
        area[static_cast<std::size_t>(j)] = running + 0.5 * s;
        running += s;
    }
    const double total = area.back();
    std::vector<float> step(static_cast<std::size_t>(length));
    for (int32_t j = 0; j < length; ++j)
        step[static_cast<std::size_t>(j)] =
            static_cast<float>(area[static_cast<std::size_t>(j)] / total);
    step.front() = 0.0f;
    step.back() = 1.0f;
    return step;
}

void buildRows(StepTable& table, std::vector<float>& rows)
{
    const int32_t f = table.oversampling;
    const int32_t rowLength = (table.length + f - 1) / f;
    rows.assign(static_cast<std::size_t>(f) * static_cast<std::size_t>(rowLength), 0.0f);
    for (int32_t r = 0; r < f; ++r)
        for (int32_t m = 0; r + m * f < table.length; ++m)
            rows[static_cast<std::size_t>(r) * rowLength + m] = table.values[r + m * f];
    table.rows = rows.data();
    table.rowLength = rowLength;
}

struct Tables
{
    std::array<std::vector<float>, 3> points;
    std::array<std::vector<float>, 3> rows;
    std::array<StepTable, 3> tables;

    Tables()
    {
        for (int i = 0; i < 3; ++i)
        {
            const TableShape& shape = kShapes[i];
            points[static_cast<std::size_t>(i)] = buildStep(shape);
            const int32_t span = shape.length / shape.oversampling;
            tables[static_cast<std::size_t>(i)] =
                StepTable{points[static_cast<std::size_t>(i)].data(),
                          shape.length,
                          shape.oversampling,
                          shape.length / 2,
                          span,
                          (span / 2) / 2,
                          static_cast<float>(cutoffFor(shape)),
                          nullptr,
                          0};
            buildRows(tables[static_cast<std::size_t>(i)], rows[static_cast<std::size_t>(i)]);
        }
    }
};

const Tables& allTables()
{
    static const Tables tables;
    return tables;
}
} // namespace

const StepTable& stepTable(int index)
{
    return allTables().tables[static_cast<std::size_t>(index)];
}

const StepTable& stepTableFor(float sampleRate)
{
    // The boundaries belong to the lower row: 44100 and 48000 themselves take the first two.
    if (sampleRate <= 44100.0f)
        return stepTable(0);
    if (sampleRate <= 48000.0f)
        return stepTable(1);
    return stepTable(2);
}
