// render_scenarios: plays the render scenarios through builds of tessaphon.so.
//
//     render_scenarios --checksums [MODULE]     the table of checksums, as the fingerprint test
//                                               holds them (MODULE: this build's by default)
//     render_scenarios --compare MODULE_A MODULE_B
//                                               each scenario through both, sample by sample;
//                                               names the first differing frame of each and
//                                               the largest difference, in dB of full scale;
//                                               exits with 1 when any differs

#include "RenderScenarios.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
int printChecksums(const std::string& module)
{
    for (const RenderScenario& s : renderScenarios())
    {
        const StereoBlock render = renderScenario(module, s);
        if (render.left.empty())
        {
            std::fprintf(stderr, "render_scenarios: cannot load %s\n", module.c_str());
            return 2;
        }
        std::printf("    {\"%s\", 0x%016" PRIx64 "ull},\n", s.name.c_str(), fingerprint(render));
    }
    return 0;
}

// The largest difference between two renders' samples over the frames both hold.
double largestDifference(const StereoBlock& x, const StereoBlock& y)
{
    double largest = 0.0;
    const std::size_t frames = std::min(x.left.size(), y.left.size());
    for (std::size_t i = 0; i < frames; ++i)
        largest = std::max({largest, std::fabs(double{x.left[i]} - y.left[i]),
                            std::fabs(double{x.right[i]} - y.right[i])});
    return largest;
}

int compare(const std::string& a, const std::string& b)
{
    int differing = 0;
    for (const RenderScenario& s : renderScenarios())
    {
        const StereoBlock x = renderScenario(a, s);
        const StereoBlock y = renderScenario(b, s);
        if (x.left.empty() || y.left.empty())
        {
            std::fprintf(stderr, "render_scenarios: cannot load %s\n",
                         (x.left.empty() ? a : b).c_str());
            return 2;
        }
        const long at = firstDifference(x, y);
        if (at < 0)
        {
            std::printf("equal    %s (%zu frames)\n", s.name.c_str(), x.left.size());
            continue;
        }
        ++differing;
        const auto i = static_cast<std::size_t>(at);
        const double largest = largestDifference(x, y);
        if (i < x.left.size() && i < y.left.size())
            std::printf("DIFFERS  %s from frame %ld: left %.9g / %.9g, right %.9g / %.9g; "
                        "largest difference %.3g (%.1f dB of full scale)\n",
                        s.name.c_str(), at, x.left[i], y.left[i], x.right[i], y.right[i], largest,
                        20.0 * std::log10(largest));
        else
            std::printf("DIFFERS  %s in length: %zu / %zu frames\n", s.name.c_str(), x.left.size(),
                        y.left.size());
    }
    std::printf("%d of %zu scenarios differ\n", differing, renderScenarios().size());
    return differing == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--checksums") == 0)
        return printChecksums(argc >= 3 ? argv[2] : tessaphonModulePath());
    if (argc == 4 && std::strcmp(argv[1], "--compare") == 0)
        return compare(argv[2], argv[3]);
    std::fprintf(stderr, "usage: render_scenarios --checksums [MODULE]\n"
                         "       render_scenarios --compare MODULE_A MODULE_B\n");
    return 2;
}
