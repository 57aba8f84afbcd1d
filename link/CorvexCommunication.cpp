#include "CorvexCommunication.h"

namespace {
ProgressSink* activeProgress = nullptr;
}

ProgressSink* ActiveProgress() { return activeProgress; }
void SetActiveProgress(ProgressSink* sink) { activeProgress = sink; }
