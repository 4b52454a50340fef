#include "GuiInterface.h"
#include "Surface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

// Another thread notifies without pause while the user-interface thread builds panels of
// registered probes, lets the notifications in, redraws what they invalidated, moves one
// registration while they flow, and takes the panels down again. The sanitizers see every race and
// every use of a probe after its end.
TEST(RegistryConcurrency, NotificationsNeverMeetAPanelBeingBuiltOrTakenDown)
{
    constexpr int kPanels = 200;
    constexpr int kProbes = 8;
    Surface surface;
    GuiInterface gui;
    std::atomic<bool> done{false};
    std::thread notifier(
        [&]
        {
            for (int i = 0; !done.load(); ++i)
            {
                gui.parameterChanged(i % kProbes, static_cast<float>(i % 100) / 100.0f);
                gui.highlightParameter(i % kProbes, 1.0f);
            }
        });

    int panelsThatHeard = 0;
    for (int build = 0; build < kPanels; ++build)
    {
        auto panel = std::make_unique<BPanel>(nullptr, &gui);
        panel->setBounds(0, 0, 400, 40);
        std::vector<std::unique_ptr<ProbeComponent>> probes;
        for (int i = 0; i < kProbes; ++i)
        {
            probes.push_back(std::make_unique<ProbeComponent>("p", 40 * i, 0, 30, 30));
            gui.registerReceptor(i, probes.back().get());
            panel->addChild(probes.back().get());
        }
        surface.root->addChild(panel.get());
        gui.startNotifying();

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int heard = 0;
        while (heard == 0 && std::chrono::steady_clock::now() < deadline)
        {
            surface.frame->mouseMoved(build % 50, 30); // the editor's idle: redraws what changed
            for (const auto& probe : probes)
                heard += probe->heard.load();
        }
        panelsThatHeard += heard > 0 ? 1 : 0;

        // A widget that changes its parameter while notifications flow.
        gui.unregisterReceptor(0, probes[0].get());
        gui.registerReceptor(0, probes[0].get());
        surface.frame->mouseMoved(build % 50, 31);

        gui.stopNotifying();
        surface.root->removeChild(panel.get());
        for (int i = 0; i < kProbes; ++i)
            gui.unregisterReceptor(i, probes[static_cast<size_t>(i)].get());
    }
    done.store(true);
    notifier.join();
    EXPECT_EQ(panelsThatHeard, kPanels);
}
