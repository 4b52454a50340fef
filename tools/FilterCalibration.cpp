// Calibrates the ladder filter's correction table and writes it as a C++ source file.
//
// The table maps a nominal cutoff (38 columns, 10 Hz to 20 kHz) and an emphasis to the corner
// frequency, feedback factor and input gain that the digital ladder needs at 44.1 kHz. Six rows
// are measured data carried over as they stand; this tool measures the ladder's small-signal
// loop response to fill the other 21:
//
//   - resonance: the loop (four bilinear one-pole sections at four times the sample rate and the
//     one-sub-step delay of the arctangent feedback) turns the phase by 180 degrees at the
//     frequency where emphasis builds up and where the filter oscillates. The corner-frequency
//     rows for emphasis 0.5 to 3.5 put that frequency at the nominal cutoff;
//   - emphasis: the loop gain at that frequency sets the feedback at which the ladder starts to
//     oscillate. Emphasis e gives e/4 of that threshold, like the analogue ladder whose threshold
//     is a feedback of 4; the band just below the top stays a little under it so it rings and
//     decays, and the top band sits 5 % above it so it oscillates steadily;
//   - input gain: the rows between the given first and last gain rows are interpolated by band.
//
// Usage: filter_calibration <output.cpp>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int kRows = 27;
constexpr int kColumns = 38;
constexpr double kTableRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

// Feedback at each emphasis band as a share of e/4 of the oscillation threshold.
constexpr double kBelowTopShare = 0.975; // band [3.5, 4): rings strongly, still decays
constexpr double kTopShare = 1.05;       // emphasis 4: steady self-oscillation

using Complex = std::complex<double>;
using Row = double[kColumns];

double nominalHz(int column)
{
    if (column < 10)
        return 10.0 * (column + 1);
    if (column < 19)
        return 100.0 * (column - 8);
    return 1000.0 * (column - 17);
}

// The measured rows, as they stand.
constexpr double kRow0Tail[7] = {14300, 15500, 17000, 18000, 19500, 20500, 200000}; // columns 31-37
constexpr double kRow8Tail[25] = {502,   605,   705,   810,   916,   1020,  2050,  3150,  4300,
                                  5450,  6700,  7900,  9200,  10600, 11900, 13400, 14800, 16400,
                                  18100, 20000, 22100, 23500, 25500, 27500, 29500}; // 13-37
constexpr Row kRow13 = {0.9,  0.9,  0.9,  0.9,  0.9,  0.9,  0.9,  0.9,  0.9,  0.99,
                        1,    1,    1,    0.99, 0.97, 0.97, 0.97, 0.97, 0.97, 0.94,
                        0.91, 0.89, 0.86, 0.85, 0.84, 0.82, 0.78, 0.76, 0.75, 0.71,
                        0.7,  0.69, 0.66, 0.65, 0.63, 0.61, 0.6,  0.59};
constexpr double kRow26Tail[25] = {0.99, 0.99, 0.99, 0.99, 0.99, 0.99, 0.95, 0.92, 0.9,
                                   0.88, 0.88, 0.86, 0.83, 0.82, 0.81, 0.79, 0.76, 0.75,
                                   0.72, 0.7,  0.7,  0.69, 0.67, 0.66, 0.66}; // 13-37

// Phase of the loop at angle theta (radians per sub-step), unwrapped: the sub-step delay and
// four sections, each between 0 and -90 degrees.
double loopPhase(double theta, double omega)
{
    const double p = 1.0 - 8.0 * kTableRate / omega;
    const double q = 1.0 / (2.0 - p);
    const Complex z1 = std::polar(1.0, -theta);
    const Complex section = q * (1.0 + z1) / (1.0 + q * p * z1);
    return -theta + 4.0 * std::arg(section);
}

double loopGain(double theta, double omega)
{
    const double p = 1.0 - 8.0 * kTableRate / omega;
    const double q = 1.0 / (2.0 - p);
    const Complex z1 = std::polar(1.0, -theta);
    return std::pow(std::abs(q * (1.0 + z1) / (1.0 + q * p * z1)), 4.0);
}

// The angle at which the loop phase reaches -180 degrees; it falls steadily with the angle.
double resonanceAngle(double omega)
{
    double low = 1e-9;
    double high = kPi;
    for (int i = 0; i < 200; ++i)
    {
        const double mid = 0.5 * (low + high);
        (loopPhase(mid, omega) > -kPi ? low : high) = mid;
    }
    return 0.5 * (low + high);
}

double resonanceHz(double omega)
{
    return resonanceAngle(omega) * 4.0 * kTableRate / (2.0 * kPi);
}

// The feedback at which the ladder begins to oscillate.
double threshold(double omega)
{
    return 1.0 / loopGain(resonanceAngle(omega), omega);
}

// The corner frequency (Hz) whose resonance lies at the nominal frequency; the resonance rises
// steadily with the corner.
double resonantCornerHz(double nominal)
{
    double low = nominal;
    double high = 20.0 * nominal;
    for (int i = 0; i < 200; ++i)
    {
        const double mid = 0.5 * (low + high);
        (resonanceHz(2.0 * kPi * mid) < nominal ? low : high) = mid;
    }
    return 0.5 * (low + high);
}

void calibrate(double (&table)[kRows][kColumns])
{
    for (int c = 0; c < kColumns; ++c)
    {
        const double nominal = nominalHz(c);
        table[0][c] = c < 31 ? nominal : kRow0Tail[c - 31];
        table[8][c] = c < 13 ? nominal : kRow8Tail[c - 13];
        table[9][c] = 1.0;
        table[13][c] = kRow13[c];
        table[18][c] = 1.0;
        table[26][c] = c < 13 ? 1.0 : kRow26Tail[c - 13];

        const double corner = resonantCornerHz(nominal);
        for (int r = 1; r < 8; ++r)
            table[r][c] = corner;

        for (int band = 1; band < 8; ++band)
            table[18 + band][c] = 1.0 + (table[26][c] - 1.0) * band / 8.0;

        // k = feedback * e / gain must come to share * e/4 * threshold.
        for (int band = 1; band <= 8; ++band)
        {
            if (band == 4)
                continue; // measured row
            // The band runs between the corners of rows band and band + 1: it must hold its share
            // of the lower of their thresholds.
            double limit = threshold(2.0 * kPi * table[band][c]);
            if (band < 8)
                limit = std::fmin(limit, threshold(2.0 * kPi * table[band + 1][c]));
            const double share = band == 8 ? kTopShare : band == 7 ? kBelowTopShare : 1.0;
            table[9 + band][c] = share * table[18 + band][c] * limit / 4.0;
        }
    }
}

bool write(const char* path, const double (&table)[kRows][kColumns])
{
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr)
        return false;
    std::fprintf(out, "// Generated by tools/FilterCalibration.cpp while building: do not edit.\n\n"
                      "#include \"FilterCorrection.h\"\n\n"
                      "const float kFilterCorrection[kCorrectionRows][kCorrectionColumns] = {\n");
    for (int r = 0; r < kRows; ++r)
    {
        std::fprintf(out, "    {");
        for (int c = 0; c < kColumns; ++c)
            std::fprintf(out, "%s%#.9gf", c == 0 ? "" : (c % 6 == 0 ? ",\n     " : ", "),
                         table[r][c]);
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: filter_calibration <output.cpp>\n");
        return EXIT_FAILURE;
    }
    static double table[kRows][kColumns];
    calibrate(table);
    if (!write(argv[1], table))
    {
        std::fprintf(stderr, "filter_calibration: cannot write %s\n", argv[1]);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
