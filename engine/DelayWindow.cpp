#include "engine/DelayWindow.h"

#include <algorithm>
#include <cmath>

namespace
{
// The curve is 0.5 - c x / (s |x| + 1) with x = 1 - 2 warp: a soft S from near 0 (warp 0) through
// 0.5 to near 1 (warp 1), sharpness s, scaled so that its ends sit curveMargin inside (0, 1).
// Written as 0.5 - (c - 2c warp) / (|s - 2s warp| + 1), the form the engine has always evaluated.
constexpr float curveSharpness = 4.0f;
constexpr double curveMargin = 0.0008;
constexpr double curveScale = (0.5 - curveMargin) * (static_cast<double> (curveSharpness) + 1.0);
constexpr double curveCentre = 0.5;
} // namespace

DelayWindow DelayWindow::of (double delaySeconds, float warp, double sampleRate) noexcept
{
    const auto capped = std::min (maxDelaySeconds, static_cast<float> (delaySeconds));
    const auto spread = warp * capped;

    DelayWindow window;
    window.farDelay =
        std::max (minimumDelaySamples, static_cast<int> (static_cast<double> (capped + spread) * sampleRate));
    window.nearDelay =
        std::max (minimumDelaySamples, static_cast<int> (static_cast<double> (capped - spread) * sampleRate));

    const auto denominator = std::abs (curveSharpness - 2.0f * curveSharpness * warp) + 1.0f;
    window.warpCurve =
        static_cast<float> (curveCentre - (curveScale - static_cast<double> (warp) * (2.0 * curveScale)) /
                                              static_cast<double> (denominator));
    return window;
}
