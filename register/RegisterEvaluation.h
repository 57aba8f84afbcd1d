// Reads and evaluates one data file exactly as the Load button does. This file and its
// .cpp are the register's only link to the program's file loading and evaluation.
#pragma once

#include <memory>

#include <QString>

#include "RegisterRecords.h"

class TDataFileEvaluator {
public:
    TDataFileEvaluator();
    ~TDataFileEvaluator();
    TDataFileEvaluator(const TDataFileEvaluator&) = delete;
    TDataFileEvaluator& operator=(const TDataFileEvaluator&) = delete;

    // Fills the measurement fields of facts from the file at path, or sets its
    // SkipReason to what the program would have told the user. Thread-safe for
    // separate evaluators.
    void Evaluate(const QString& path, TFileFacts& facts);

private:
    struct TWorkspace;
    std::unique_ptr<TWorkspace> workspace_;  // the two records, half a megabyte: made once
};
