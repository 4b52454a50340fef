#pragma once

// The instrument linked into the test program with its own editor, hosted by the offline host:
// the host's vendor and product strings are the test's, the editor is opened, idled and closed
// through the dispatcher as a host does, and the editor object itself can be looked at.
//
//     HostedEditor hosted({.vendor = "Image-Line"});
//     ASSERT_TRUE(hosted.created());
//     hosted.open();                              // a headless frame
//     hosted.editor().getToolkitFrame();

#include "OfflineHost.h"
#include "Tessaphon.h"
#include "TessaphonEdit.h"

AEffect* linkedTessaphonMain(audioMasterCallback host);

class HostedEditor
{
public:
    explicit HostedEditor(HostAnswers answers = {});

    bool created() const { return host.effect() != nullptr; }
    Tessaphon& instrument();
    TessaphonEdit& editor();

    // effEditOpen with the window (null: headless); true when it answered 1.
    bool open(void* window = nullptr);
    void idle(int times = 1);
    void close();
    // The editor rectangle the host is given.
    ERect rect();

    OfflineHost host;
};
