#include "TransferWatch.h"

QString TransferStepText(TTransferStep step) {
    switch (step) {
    case TTransferStep::StopSampling: return QStringLiteral("Stopping the sampling");
    case TTransferStep::Settings: return QStringLiteral("Reading the instrument's settings");
    case TTransferStep::Spectrum: return QStringLiteral("Spectrum");
    case TTransferStep::TimeDistribution: return QStringLiteral("Time distribution");
    case TTransferStep::EarlierReply: return QStringLiteral("Waiting for the end of the instrument's earlier reply");
    }
    return QString();
}

QString TimeLeftText(int64_t done, int64_t total, int64_t elapsedMs) {
    if (done < 2 || total <= done || elapsedMs < 500) return QString();
    const int64_t leftMs = (total - done) * elapsedMs / done;
    const int64_t seconds = (leftMs + 999) / 1000;
    if (seconds < 60) return QStringLiteral("%1 s left").arg(seconds);
    return QStringLiteral("%1 min left").arg((seconds + 59) / 60);
}
