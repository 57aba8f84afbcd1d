/*
 * Turns a download's step and its estimated time left into the user's words, translated in the
 * Download context.
 */
#include "TransferWatch.h"

#include <QCoreApplication>

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(Download)
};
}  // namespace

QString TransferStepText(TTransferStep step) {
    switch (step) {
    case TTransferStep::StopSampling: return L10n::tr("Stopping the sampling");
    case TTransferStep::Settings: return L10n::tr("Reading the instrument's settings");
    case TTransferStep::Spectrum: return L10n::tr("Spectrum");
    case TTransferStep::TimeDistribution: return L10n::tr("Time distribution");
    case TTransferStep::EarlierReply: return L10n::tr("Waiting for the end of the instrument's earlier reply");
    }
    return QString();
}

QString TimeLeftText(int64_t done, int64_t total, int64_t elapsedMs) {
    if (done < 2 || total <= done || elapsedMs < 500) return QString();
    // Scales the time so far by the items still to come: 20 of 100 done in 10000 ms gives
    // 80*10000/20 = 40000 ms, so 40 s; 61 s rounds up to 2 min.
    const int64_t leftMs = (total - done) * elapsedMs / done;
    const int64_t seconds = (leftMs + 999) / 1000;
    if (seconds < 60) return L10n::tr("%1 s left").arg(seconds);
    return L10n::tr("%1 min left").arg((seconds + 59) / 60);
}
