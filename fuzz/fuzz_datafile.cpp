// A data file of arbitrary bytes on the road a loaded file takes: loaded, evaluated
// with the coefficients as the main window shows them, shown in the INFO texts,
// exported (as text and as CSV) and drawn (the spectrum and every view of the time
// distribution).
//
// Input: one option byte, then the file's bytes.
//   bit 0  the bytes are padded with zeros or cut to exactly one record (66096 bytes);
//          otherwise the file holds the bytes as they are, whatever their length
//   bit 1  US units instead of SI
//   bit 2  the record is taken straight from the bytes, past the loader's checks, as
//          a download might fill it: the evaluation, export and plots must stay in
//          bounds on their own
//   bits 3-4  the size of the pictures drawn
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "core/SpectrumPlot.h"
#include "evaluation/TalvikCalculations.h"
#include "evaluation/TalvikCsvExport.h"
#include "gui/ErrorReport.h"
#include "gui/Fonts.h"
#include "link/NimbrelErrors.h"
#include "ops/DataFiles.h"
#include "ops/Presentation.h"
#include "platform/Clock.h"
#include "platform/RegionalSettings.h"
#include "windows/TalvikGraphics.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// Removed when the process ends normally, as a replay of the corpus does.
std::unique_ptr<QTemporaryDir> folder;
TInstrumentData* record = nullptr;
TMeasurementData* results = nullptr;

struct PictureSize {
    int width, height;
};
constexpr PictureSize Sizes[] = {{630, 275}, {633, 400}, {24, 12}, {2, 1}};

bool Load(const uint8_t* bytes, size_t size, uint8_t options) {
    QByteArray content(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    if (options & 1) content.resize(static_cast<qsizetype>(InstrumentDataSize), '\0');
    if (options & 4) {
        content.resize(static_cast<qsizetype>(InstrumentDataSize), '\0');
        std::memcpy(record, content.constData(), InstrumentDataSize);
        return record->DataValid == 1;
    }
    const QString path = folder->filePath(QStringLiteral("input.tvk"));
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Check(file.write(content) == content.size());
    file.close();

    std::memset(record, 0x5A, InstrumentDataSize);
    const uint8_t result = LoadDataFile(path, *record);
    Check(result == ResultOk || result == ResultWrongFileFormat);
    if (result != ResultOk) return false;
    Check(std::memcmp(record, content.constData(), InstrumentDataSize) == 0);
    return true;
}

// The INFO texts; a start time that is no date is reported, as the window reports it.
void ShowTexts() {
    (void)SerialNumberText(*record);
    (void)OperationModeText(*record);
    try {
        (void)TimePeriodText(*record);
    } catch (const ConversionError&) {}
}

bool EvaluateRecord(uint8_t units) {
    try {
        Evaluate(*record, units, *results, CoefficientsAsShown(*record, units));
    } catch (const ConversionError&) {
        return false;
    }
    Check(results->ResultsValid == 1);
    Check(results->IntervalCount >= 0 && results->IntervalCount <= MaxIntervals);
    return true;
}

void Export(uint8_t units) {
    try {
        WriteAsciiExport(folder->filePath(QStringLiteral("export.txt")), QStringLiteral("input.tvk"), *record, units,
                         *results);
        WriteCsvExport(folder->filePath(QStringLiteral("export.csv")), QStringLiteral("input.tvk"), *record, units,
                       *results);
    } catch (const FileSystemError&) {}
}

void Draw(PictureSize size, bool evaluated) {
    QImage image(size.width, size.height, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        PaintSpectrumOn(painter, size.width, size.height, record);
    }
    if (!evaluated) return;
    for (int view = 0; view < ViewCount; ++view) {
        QPainter painter(&image);
        TPlotGeometry geometry;
        try {
            PaintTimeDistribution(painter, size.width, size.height, results, static_cast<TView>(view), view % 2 == 0,
                                  ViewEntry(static_cast<TView>(view)), geometry);
        } catch (const ConversionError&) {}
        if (results->IntervalCount > 0) {
            (void)IntervalReadout(*results, static_cast<TView>(view), 1);
            (void)IntervalReadout(*results, static_cast<TView>(view), results->IntervalCount);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    InstallFontSubstitutions();
    SetRegional(RegionalForms::Fixed(QLatin1Char('.')));
    SetActiveClock(new VirtualClock);
    folder = std::make_unique<QTemporaryDir>();
    Check(folder->isValid());
    record = new TInstrumentData;
    results = new TMeasurementData;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t options = data[0];
    const uint8_t units = (options & 2) ? UnitsUS : UnitsSI;
    results->ResultsValid = 0;
    if (!Load(data + 1, size - 1, options)) return 0;
    ShowTexts();
    const bool evaluated = EvaluateRecord(units);
    if (evaluated) Export(units);
    Draw(Sizes[(options >> 3) & 3], evaluated);
    return 0;
}
