#include "WorkbookExport.h"

#include <QGuiApplication>
#include <QThread>

#include "evaluation/TalvikCsvExport.h"
#include "gui/ErrorReport.h"

TWorkbookExport::TWorkbookExport(QObject* parent) : QObject(parent) {}

TWorkbookExport::~TWorkbookExport() { Wait(); }

void TWorkbookExport::Start(const QString& path, const QString& dataFileName, const TInstrumentData& data,
                            uint8_t unitCode, const TMeasurementData& results) {
    Wait();
    job_ = std::make_unique<TJob>();
    job_->path = path;
    job_->dataFileName = dataFileName;
    job_->data = std::make_unique<TInstrumentData>(data);
    job_->results = std::make_unique<TMeasurementData>(results);
    job_->unitCode = unitCode;
    TJob* job = job_.get();
    thread_ = QThread::create([job] {
        try {
            WriteXlsxExport(job->path, job->dataFileName, *job->data, job->unitCode, *job->results);
        } catch (...) {
            job->failure = std::current_exception();
        }
    });
    // The thread says it is done just before it ends; the signal of an export that a
    // wait has finished already must not finish the next.
    connect(
        thread_, &QThread::finished, this,
        [this, serial = ++serial_] {
            if (serial == serial_) Wait();
        },
        Qt::QueuedConnection);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    thread_->start();
}

// Once, whether the thread's end comes through the event loop or a wait gets there first.
void TWorkbookExport::Wait() {
    if (!thread_) return;
    thread_->wait();  // the work is done; the thread is at its very end
    delete thread_;
    thread_ = nullptr;
    const std::unique_ptr<TJob> job = std::move(job_);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::restoreOverrideCursor();
    if (job->failure) RunHandler([&] { std::rethrow_exception(job->failure); });
}
