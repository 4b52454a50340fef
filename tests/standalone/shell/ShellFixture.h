#pragma once

// The shell of a test: the program's application object over an engine of the test's own, with
// a registry store of the test's own (where the fake instrument is registered on request),
// message boxes recorded, dialogs answered by the test and a fake MIDI input of two ports.

#include "Application.h"
#include "CMainFrame.h"
#include "CStandaloneApp.h"
#include "FakeInstrument.h"
#include "FakeMidi.h"
#include "InstrumentDocument.h"
#include "MessageBoxRecorder.h"
#include "ProductRegistry.h"
#include "RegisteredProducts.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

class ShellFixture : public testing::Test
{
protected:
    ShellFixture() { fake.reset(); }

    void registerFake() { registry.add(fake.productName(), FakeInstrumentModule::folder()); }

    // Starts the shell with the program's arguments: initInstance's answer.
    bool start(const std::vector<std::string>& arguments = {"tessaphon"})
    {
        shell = std::make_unique<CStandaloneApp>(app, dialogs);
        shell->useMidiInput(std::make_unique<FakeMidi>(2));
        return shell->initInstance(arguments);
    }

    // A document of the fake instrument on a MIDI channel, written by a window of its own; the
    // fake's record starts afresh after it.
    void writeFakeDocument(const std::string& path, int channel)
    {
        scanRegisteredProducts();
        Application other;
        other.init(std::make_unique<FakeMidi>(2));
        {
            InstrumentDocument window(other);
            EXPECT_TRUE(window.openInstrument(fake.productName()));
            window.selectMidiChannel(channel);
            std::ofstream out(path, std::ios::binary);
            EXPECT_TRUE(window.writeDocument(out));
            window.closeInstrument();
        }
        other.shutdown();
        fake.reset();
    }

    CMainFrame& onlyFrame()
    {
        EXPECT_EQ(shell->frames().size(), 1u);
        return *shell->frames().front();
    }

    MessageBoxRecorder boxes;
    ProductRegistry registry;
    FakeInstrumentModule fake{FakeBuild::Both};
    Application app;
    ScriptedDialogs dialogs;
    std::unique_ptr<CStandaloneApp> shell;
};
