#pragma once

// A test program that creates instruments without an install of its own gets this one: a
// registry store and an install folder, for the program's whole life, whose preset store holds
// one factory bank with one sub-bank and one preset that leaves every parameter at its default,
// and an empty MIDI-learn map. A new instance then holds the default program, as it would with
// no preset read at all.
//
// Does nothing while a registry store is already set (a test's own InstalledProduct). Every
// instance made on this install starts with an empty MIDI-learn map: what an earlier instance
// learned and saved at its end is not carried into the next one.
void useDefaultInstallUnlessSet();
