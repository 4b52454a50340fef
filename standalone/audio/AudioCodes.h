#pragma once

// The audio layer's result codes. 0 is success; every operation that can fail answers one of
// these. The timer back-end's codes come first, then the callback back-end's own, then what its
// device's failures map to.

constexpr int kAudioOk = 0;
constexpr int kAudioPcmDidNotOpen = -201;       // the playback device does not open
constexpr int kAudioPcmFormatRefused = -202;    // it refuses 16-bit stereo at 44100 Hz
constexpr int kAudioPcmBufferRefused = -203;    // it refuses the buffer or its start rule
constexpr int kAudioTimerFailed = -204;         // the 1 ms timer thread cannot be made
constexpr int kAudioStartWithoutPcm = -205;     // start before the device is open
constexpr int kAudioNoDriverForRate = -301;     // a rate question without a loaded driver
constexpr int kAudioNotPresent = -302;          // the device is not there
constexpr int kAudioDriverDidNotLoad = -303;    // selecting the driver failed (no server answers)
constexpr int kAudioNoDriver = -304;            // no driver selected or loaded
constexpr int kAudioHardwareFault = -305;       // the device refused to run
constexpr int kAudioInvalidParameter = -306;    // the device refused a parameter
constexpr int kAudioInvalidMode = -307;         // the device refused the mode
constexpr int kAudioNoClock = -308;             // the device has no clock
constexpr int kAudioNoMemory = -309;            // the device could not make its buffers
constexpr int kAudioNotAdvancing = -310;        // the device's clock does not advance
constexpr int kAudioDeviceError = -311;         // any other device failure
constexpr int kAudioStartWithoutBuffers = -312; // start before open
constexpr int kAudioRateRefused = -350;         // sample rate refused (every protocol)
