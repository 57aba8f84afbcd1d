// The whole program with a measurement in it, taken the way an operator takes one: a
// simulated instrument on an in-memory port, picked in the port list, and READ.
#pragma once

#include <memory>

#include "AppFixture.h"
#include "simulator/SimLine.h"

class MeasuredAppTest : public AppTest {
protected:
    sim::InstrumentConfig config;

    // Connects the instrument on "ttyUSB0" and reads its data; the messages shown on
    // the way are forgotten. Saved files go below the scratch folder of the test.
    void TakeMeasurement();

    std::unique_ptr<sim::Instrument> instrument;
    std::unique_ptr<sim::LineDevice> device;
};
