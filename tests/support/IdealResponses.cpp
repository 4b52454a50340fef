/*
 * Closed-form harmonic levels and a filter gain.
 */
#include "IdealResponses.h"

#include <cmath>

namespace ideal
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
}

double pulseHarmonic(double w, int n)
{
    // For w = 0.5, harmonic 2 comes out practically 0 and harmonic 3 as 1/3. w must lie strictly
    // between 0 and 1.
    return std::fabs(std::sin(n * kPi * w)) / (n * std::sin(kPi * w));
}

double triangleHarmonic(double w, int n)
{
    return pulseHarmonic(w, n) / n;
}

double sawHarmonic(double, int n)
{
    return 1.0 / n;
}

double fourPoleGain(double hz, double cutoffHz)
{
    const double x = hz / cutoffHz;
    return 1.0 / ((1.0 + x * x) * (1.0 + x * x));
}
} // namespace ideal
