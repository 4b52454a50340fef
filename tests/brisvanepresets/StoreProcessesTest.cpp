// Real processes sharing one install folder and its store: this program starts copies of itself
// as children (--store-child), each with its own preset tree, and talks to them in lines. Every
// answer is awaited for a bounded time, and every child is killed and reaped before its test
// ends. Also run under ThreadSanitizer (make test-tsan).
//
// What a child answers:
//     (at start)   ready <its instance number>
//     count        the running processes it counts
//     reload       what its two listeners heard ("1B 2B ...") | the tree (describeTree)
//     rewrite <n>  done, after writing the cache n times
//     close        closed, after the end of its tree; then it exits

#include "ChildProcess.h"
#include "InstalledProduct.h"
#include "PluginSpecific.h"
#include "PresetStoreFixture.h"
#include "PresetTree.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr const char* kChildArgument = "--store-child";
constexpr auto kAnswerTime = std::chrono::seconds(20);

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// The child: one tree, as the first instrument of a process makes it, and two listeners.
int runStoreChild()
{
    PluginSpecific settings("tessaphon", "TESS");
    settings.setInstallInfo(kTestRegistryKey, kTestInstallError);
    PresetTree tree(&settings);
    std::vector<std::string> log;
    RecordingListener first("1", log);
    RecordingListener second("2", log);
    tree.addListener(&first);
    tree.addListener(&second);
    std::cout << "ready " << tree.getInstanceNumber() << std::endl;
    std::string command;
    while (std::getline(std::cin, command))
    {
        if (command == "count")
        {
            std::cout << tree.countRunningInstances() << std::endl;
        }
        else if (command == "reload")
        {
            log.clear();
            (void)tree.reloadIfModified();
            std::cout << joined(log) << " | " << describeTree(tree) << std::endl;
        }
        else if (command.rfind("rewrite ", 0) == 0)
        {
            for (int n = std::stoi(command.substr(8)); n > 0; --n)
                (void)tree.writeCacheFile(false);
            std::cout << "done" << std::endl;
        }
        else if (command == "close")
        {
            tree.clearLists();
            tree.close();
            std::cout << "closed" << std::endl;
            return 0;
        }
    }
    return 0;
}

class StoreProcesses : public testing::Test
{
protected:
    std::unique_ptr<ChildProcess> start()
    {
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{ownProgramPath(), kChildArgument});
    }
    // A child that took this number; started once the others are ready.
    std::unique_ptr<ChildProcess> startAs(int number)
    {
        auto child = start();
        EXPECT_EQ(numberOf(*child), number);
        return child;
    }
    static std::string ask(ChildProcess& child, const std::string& command)
    {
        EXPECT_TRUE(child.send(command)) << command;
        return child.readLine(kAnswerTime).value_or("(no answer to " + command + ")");
    }
    // The number a child took, from its first line.
    static int numberOf(ChildProcess& child)
    {
        const std::string ready = child.readLine(kAnswerTime).value_or("");
        EXPECT_EQ(ready.rfind("ready ", 0), 0u) << ready;
        return ready.rfind("ready ", 0) == 0 ? std::stoi(ready.substr(6)) : -1;
    }
    static void close(ChildProcess& child)
    {
        EXPECT_EQ(ask(child, "close"), "closed");
        EXPECT_EQ(child.wait(kAnswerTime), 0);
    }
    std::vector<std::string> runningMarkers() const
    {
        std::vector<std::string> names;
        for (const auto& [name, what] : folderContents(product.installDir()))
        {
            if (name.rfind("running", 0) == 0)
                names.push_back(name);
        }
        return names;
    }
    bool installed(const std::string& name) const
    {
        return fileExists(product.installDir() + "/" + name);
    }

    InstalledProduct product; // its registry store reaches the children through the environment
    PresetStoreFixture store{product.installDir()};
};
} // namespace

TEST_F(StoreProcesses, ProcessesTakeDistinctNumbersAndTheLastToEndVouchesForTheCache)
{
    store.write({{"Analog FACTORY", {{"Bass", {"Fat"}}}}});
    // Three at once: each counts and takes its number while no other can.
    auto a = start();
    auto b = start();
    auto c = start();
    const int numberOfA = numberOf(*a);
    const int numberOfB = numberOf(*b);
    const int numberOfC = numberOf(*c);
    EXPECT_EQ((std::set<int>{numberOfA, numberOfB, numberOfC}), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(ask(*a, "count"), "3");
    EXPECT_EQ(runningMarkers(), (std::vector<std::string>{"running1", "running2", "running3"}));

    // Two of them end; one that starts then counts one process and never takes the number
    // that one holds, whichever it is.
    close(*a);
    close(*b);
    auto d = start();
    const int numberOfD = numberOf(*d);
    EXPECT_NE(numberOfD, numberOfC);
    EXPECT_EQ(numberOfD, numberOfC == 2 ? 3 : 2);
    EXPECT_EQ(ask(*c, "count"), "2");
    EXPECT_EQ(runningMarkers().size(), 2u);

    close(*c);
    EXPECT_FALSE(installed("session.dat")) << "d still runs";
    close(*d);
    EXPECT_TRUE(installed("session.dat"));
    EXPECT_TRUE(installed("ptcf.dat"));
    EXPECT_TRUE(runningMarkers().empty());
}

TEST_F(StoreProcesses, AReloadMarkerMakesEachAskedProcessRereadTheStore)
{
    store.write({{"Analog", {{"Bass", {"Fat"}}}}});
    auto a = startAs(1);
    auto b = startAs(2);
    auto c = startAs(3);

    // Process 1 changed the store and asks the two others to follow.
    store.write({{"Analog", {{"Bass", {"Warm"}}}}, {"Mine", {{"Lead", {"Solo"}}}}});
    writeTextFile(product.installDir() + "/modified2", "");
    writeTextFile(product.installDir() + "/modified3", "");
    const std::string reloaded = "1B 2B 1S 2S 1P 2P | Analog Bass[Warm] | Mine Lead[Solo]";
    EXPECT_EQ(ask(*b, "reload"), reloaded);
    EXPECT_EQ(ask(*c, "reload"), reloaded);
    EXPECT_EQ(ask(*a, "reload"), " | Analog Bass[Fat]") << "process 1 was not asked";
    EXPECT_FALSE(installed("modified2"));
    EXPECT_FALSE(installed("modified3"));
    EXPECT_EQ(ask(*b, "reload"), " | Analog Bass[Warm] | Mine Lead[Solo]");
}

TEST_F(StoreProcesses, AKilledProcessLeavesAMarkerThatCountsForNothing)
{
    store.write({{"Analog", {{"Bass", {"Fat"}}}}});
    auto a = startAs(1);
    auto b = startAs(2);
    b->kill();
    EXPECT_TRUE(installed("running2")) << "nothing ran to remove it";

    // Alone again: the stale marker is not counted, and goes.
    EXPECT_EQ(ask(*a, "count"), "1");
    EXPECT_FALSE(installed("running2"));
    auto c = start();
    EXPECT_EQ(numberOf(*c), 2);
    close(*a);
    EXPECT_FALSE(installed("session.dat"));
    close(*c);
    EXPECT_TRUE(installed("session.dat")) << "the last to end was the only one running";
}

TEST_F(StoreProcesses, AnotherProcessNeverReadsHalfACache)
{
    store.write({{"Analog FACTORY", {{"Bass", {"Fat", "Thin"}}}}});
    auto writer = startAs(1);
    const std::string whole = readTextFile(product.installDir() + "/ptcf.dat");
    ASSERT_EQ(whole.size(), 88u);

    ASSERT_TRUE(writer->send("rewrite 300"));
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    int reads = 0;
    std::optional<std::string> answer;
    while (!(answer = writer->readLine(std::chrono::milliseconds(0))))
    {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no answer to rewrite";
        std::ifstream file(product.installDir() + "/ptcf.dat", std::ios::binary);
        ASSERT_TRUE(file.is_open()) << "the cache is replaced, never removed first";
        const std::string bytes{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
        ASSERT_EQ(bytes, whole) << "read " << reads;
        ++reads;
    }
    EXPECT_EQ(*answer, "done");
    EXPECT_GT(reads, 0);
    close(*writer);
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildArgument) == 0)
        return runStoreChild();
    std::signal(SIGPIPE, SIG_IGN); // a child that ended answers a write with an error instead
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
