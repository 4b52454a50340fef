#pragma once

// The ladder filter's correction table, measured at 44.1 kHz (generated while building).
// Columns: nominal cutoffs 10, 20, ... 100 Hz (0-9), 200 ... 1000 Hz (10-18), 2000 ... 10000 Hz
// (19-27) and 11000 ... 20000 Hz (28-37). Rows 0-8: the corner frequency in Hz for emphasis
// 0, 0.5, ... 4; rows 9-17: the feedback factor and rows 18-26: the input gain for the emphasis
// bands [0, 0.5), [0.5, 1), ... [3.5, 4) and 4.
constexpr int kCorrectionRows = 27;
constexpr int kCorrectionColumns = 38;
constexpr int kCorrectionFrequencyRow = 0;
constexpr int kCorrectionFeedbackRow = 9;
constexpr int kCorrectionGainRow = 18;
constexpr float kCorrectionTableRate = 44100.0f;

extern const float kFilterCorrection[kCorrectionRows][kCorrectionColumns];
