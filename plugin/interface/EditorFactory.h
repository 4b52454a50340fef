#pragma once

// The one creation function through which the instrument gets its editor, so that the editor
// (a placeholder until the control panel exists, or a test's) plugs in without the instrument
// naming it. The editor reaches the instrument only through the interfaces it is handed.

class AEffEditor;
class AudioEffect;
class EditorHost;
class PresetBrowser;
class VstInstInterface;

// The instrument as its editor sees it; every pointer stays valid for the editor's whole life
// (the instrument deletes its editor).
struct EditorContext
{
    AudioEffect* effect;          // the editor's SDK owner
    VstInstInterface* instrument; // parameters, notes, texts, MIDI learning, host requests
    PresetBrowser* presets;       // the preset bar's selection
    EditorHost* host;             // host tests, the editor's page and origin, the lamps
};

// Makes the editor of one instrument; null when it cannot, which fails the instrument's
// creation.
using EditorFactory = AEffEditor* (*)(const EditorContext& context);

// The editor for a new instrument, from the factory set last (the placeholder until one is).
AEffEditor* createEditor(const EditorContext& context);

// Sets the factory of every instrument created afterwards and gives the one it replaces; null
// brings the placeholder back. Set it before instruments are created, on their thread.
EditorFactory setEditorFactory(EditorFactory factory);
