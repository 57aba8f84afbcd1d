// The export as a workbook for spreadsheets, written off the user-interface thread.
// Printing some 110,000 numbers and compressing them takes a 2048-interval measurement
// longer than the window may stand still, so the work runs on a thread of its own with
// copies of the records, and the window goes on answering meanwhile; the pointer says
// that work goes on in the background. A failure is shown by the general error report
// once the work is done, as the other exports show theirs.
#pragma once

#include <exception>
#include <memory>

#include <QObject>
#include <QString>

#include "evaluation/TalvikCalculations.h"

class QThread;

class TWorkbookExport : public QObject {
public:
    explicit TWorkbookExport(QObject* parent = nullptr);
    ~TWorkbookExport() override;  // waits for the running export

    // Starts writing the workbook of the records as they are now; an export still
    // running is finished first.
    void Start(const QString& path, const QString& dataFileName, const TInstrumentData& data, uint8_t unitCode,
               const TMeasurementData& results);
    bool Running() const { return job_ != nullptr; }
    // Waits until the running export is done and its failure, if any, is shown.
    void Wait();

private:
    struct TJob {
        QString path, dataFileName;
        std::unique_ptr<TInstrumentData> data;
        std::unique_ptr<TMeasurementData> results;
        uint8_t unitCode = 0;
        std::exception_ptr failure;
    };
    std::unique_ptr<TJob> job_;
    QThread* thread_ = nullptr;
    quint64 serial_ = 0;  // of the export started last
};
