#pragma once

// A protocol that lists no drivers: it holds the other protocol's place in tests of one
// protocol. Rates: 44100 only.

#include "AudioManager.h"

class DriverlessManager : public AudioManager
{
public:
    DriverlessManager(Audio& owner, std::string protocolName)
        : AudioManager(owner), protocolName(std::move(protocolName))
    {
    }

    std::string name() const override { return protocolName; }
    int driverCount() const override { return 0; }
    std::string driverName(int i) const override;
    int selectDriver(int i) override;
    void setLatency(int) override {}
    bool hasControlPanel() const override { return false; }
    int canSampleRate(double rate) override;
    int setSampleRate(double rate) override;

private:
    std::string protocolName;
};
