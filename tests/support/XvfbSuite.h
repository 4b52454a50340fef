#pragma once

// A suite of window tests on one X server of its own, started before the suite's first test and
// stopped after its last; each test is skipped when no server came up. A suite that wants other
// server options (a larger screen) declares its own static serverOptions().

#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

template <typename Suite> class XvfbSuite : public testing::Test
{
protected:
    static std::vector<std::string> serverOptions() { return {}; }
    static void SetUpTestSuite() { server = std::make_unique<XvfbServer>(Suite::serverOptions()); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override
    {
        if (!server->started())
            GTEST_SKIP() << "no X server for the window tests: " << server->failure();
    }
    static inline std::unique_ptr<XvfbServer> server;
};
