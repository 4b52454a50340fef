#pragma once

// The engine's chaotic generators are logistic maps x <- 4 r x (1 - x). A step that lands on
// 0 or 1 would stay there for ever: it is moved just inside instead.
inline double logisticStep(double x, double r) noexcept
{
    x = 4.0 * r * x * (1.0 - x);
    if (x == 0.0)
        return 1e-6;
    if (x == 1.0)
        return 0.999999;
    return x;
}
