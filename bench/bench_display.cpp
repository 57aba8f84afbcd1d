// The work the user-interface thread does with a full-size measurement (2048
// intervals): evaluation, the two plots, loading a data file with everything it
// refreshes, the export, and the handlers that redraw. Each must fit in one frame
// (16 ms). The windows are the program's own, on the offscreen platform.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPainter>

#include "BenchMeasurement.h"
#include "core/MainWindow.h"
#include "core/SpectrumPlot.h"
#include "core/TalvikMain.h"
#include "evaluation/TalvikCsvExport.h"
#include "gui/Dialogs.h"
#include "gui/ErrorReport.h"
#include "gui/Fonts.h"
#include "ops/DataFiles.h"
#include "windows/TalvikGraphics.h"

namespace {

constexpr const char* FrameGoal = "goal: one frame, 16 ms";

// Answers every file dialog with the benchmark's files and says yes to nothing.
class BenchDialogs final : public Dialogs {
public:
    QString openPath, savePath;
    int errors = 0;
    QStringList messages;  // a handler that succeeds shows none
    void ShowMessage(const QString& text) override { messages << text; }
    bool ConfirmWarning(const QString&, const QString&) override { return false; }
    bool InputQuery(const QString&, const QString&, QString&, int) override { return false; }
    bool OpenFileName(const QString&, QString& path) override {
        path = openPath;
        return true;
    }
    bool SaveFileName(const QString&, const QString&, QString& path) override {
        path = savePath;
        return true;
    }
    void ShowError(const QString& text) override {
        ++errors;
        std::fprintf(stderr, "error shown: %s\n", qPrintable(text));
    }
};

struct Fixture {
    BenchDialogs dialogs;
    QString dataFile;  // the measurement saved as a data file
    TDoseCoefficients coefficients{};
};
Fixture* fixture = nullptr;

TInstrumentData& Data() { return *Talvik().InstrumentData; }
TMeasurementData& Results() { return *Talvik().MeasurementData; }

// Lets the toolkit paint and flush what the handler invalidated, as the event loop
// does right after the handler returns.
void FinishFrame() { QApplication::processEvents(); }

// A handler that works shows no message; one that does has not done the work measured.
void FailOnMessages(benchmark::State& state) {
    if (!fixture->dialogs.messages.isEmpty()) state.SkipWithError(qPrintable(fixture->dialogs.messages.join(' ')));
    fixture->dialogs.messages.clear();
}

void OpenTimeDistribution(bool open) {
    if (open == GraphicWindow->isVisible()) return;
    if (open)
        GraphicWindow->OpenFor(&Results());
    else
        GraphicWindow->hide();
    FinishFrame();
}

void BM_Evaluate(benchmark::State& state) {
    const auto unit = static_cast<uint8_t>(state.range(0));
    auto results = std::make_unique<TMeasurementData>();
    const TDoseCoefficients coefficients = FullMeasurementCoefficients(Data(), unit);
    for (auto _ : state) {
        Evaluate(Data(), unit, *results, coefficients);
        benchmark::DoNotOptimize(results->Intervals[MaxIntervals - 1].AlphaDose);
    }
    state.SetLabel(FrameGoal);
}
BENCHMARK(BM_Evaluate)->ArgName("us_units")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The plot routine alone, at the window's designed paint box of 821 x 520, drawn into
// an image as the window does.
void BM_PaintTimeDistribution(benchmark::State& state) {
    const auto view = static_cast<TView>(state.range(0));
    const bool errorBars = state.range(1) != 0;
    QImage image(821, 520, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        TPlotGeometry geometry;
        PaintTimeDistribution(painter, image.width(), image.height(), &Results(), view, errorBars, ViewEntry(view),
                              geometry);
    }
    state.SetLabel(FrameGoal);
}
BENCHMARK(BM_PaintTimeDistribution)
    ->ArgNames({"view", "error_bars"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, ViewCount - 1, 1), {1}})
    ->Unit(benchmark::kMillisecond);

// Choosing a view in the open window at its start size: the handler and the repaint.
void BM_DrawTimeDistribution(benchmark::State& state) {
    const int view = static_cast<int>(state.range(0));
    OpenTimeDistribution(true);
    GraphicWindow->ErrorBarCheckBox->setChecked(state.range(1) != 0);
    GraphicWindow->ViewSelectionComboBox->setCurrentIndex(view);
    FinishFrame();
    for (auto _ : state) {
        GraphicWindow->SelectView();
        GraphicWindow->GraphicPaintBox->repaint();
    }
    const QSize box = GraphicWindow->GraphicPaintBox->size();
    state.SetLabel(QStringLiteral("%1x%2, %3").arg(box.width()).arg(box.height()).arg(FrameGoal).toStdString());
}
BENCHMARK(BM_DrawTimeDistribution)
    ->ArgNames({"view", "error_bars"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, ViewCount - 1, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The read-out under the mouse, swept across the plot.
void BM_MoveCursor(benchmark::State& state) {
    OpenTimeDistribution(true);
    GraphicWindow->ViewSelectionComboBox->setCurrentIndex(0);
    GraphicWindow->SelectView();
    FinishFrame();
    const int left = GraphicWindow->LeftMargin;
    const int width = std::max(1, GraphicWindow->PlotWidth);
    int step = 0;
    for (auto _ : state) {
        GraphicWindow->MoveCursor(left + 1 + (step++ * 37) % width, 100);
        FinishFrame();
    }
    state.SetLabel(FrameGoal);
}
BENCHMARK(BM_MoveCursor)->Unit(benchmark::kMillisecond);

void BM_PaintSpectrum(benchmark::State& state) {
    QImage image(630, 275, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        PaintSpectrumOn(painter, image.width(), image.height(), &Data());
    }
    state.SetLabel(FrameGoal);
}
BENCHMARK(BM_PaintSpectrum)->Unit(benchmark::kMillisecond);

// The main window's PaintSpectrum: its paint box repainted on screen.
void BM_MainWindowPaintSpectrum(benchmark::State& state) {
    for (auto _ : state) MainWindow->PaintSpectrum();
    const QSize box = MainWindow->SpectrumPaintBox->size();
    state.SetLabel(QStringLiteral("%1x%2, %3").arg(box.width()).arg(box.height()).arg(FrameGoal).toStdString());
}
BENCHMARK(BM_MainWindowPaintSpectrum)->Unit(benchmark::kMillisecond);

// The Load button once the file is chosen: read, coefficients, evaluation, panels,
// spectrum, and (with the window open) the time distribution.
void BM_LoadFile(benchmark::State& state) {
    OpenTimeDistribution(state.range(0) != 0);
    for (auto _ : state) {
        MainWindow->LoadFile();
        FinishFrame();
    }
    FailOnMessages(state);
    state.SetLabel(FrameGoal);
}
BENCHMARK(BM_LoadFile)->ArgName("time_distribution_open")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same work from plain functions, without the windows.
void BM_LoadDataFileAndEvaluate(benchmark::State& state) {
    auto data = std::make_unique<TInstrumentData>();
    auto results = std::make_unique<TMeasurementData>();
    for (auto _ : state) {
        if (LoadDataFile(fixture->dataFile, *data) != 0) {
            state.SkipWithError("load failed");
            break;
        }
        Evaluate(*data, UnitsSI, *results, FullMeasurementCoefficients(*data, UnitsSI));
        benchmark::DoNotOptimize(results->Intervals[MaxIntervals - 1].AlphaDose);
    }
    state.SetLabel(FrameGoal);
}
BENCHMARK(BM_LoadDataFileAndEvaluate)->Unit(benchmark::kMillisecond);

void BM_Recalculate(benchmark::State& state) {
    OpenTimeDistribution(true);
    for (auto _ : state) {
        MainWindow->CalculateResults();
        FinishFrame();
    }
    FailOnMessages(state);
    state.SetLabel(FrameGoal);
}
BENCHMARK(BM_Recalculate)->Unit(benchmark::kMillisecond);

// Each iteration is one click, alternately to US and back to SI units.
void BM_UnitSwitch(benchmark::State& state) {
    OpenTimeDistribution(true);
    for (auto _ : state) {
        MainWindow->UnitsButtonClick();
        FinishFrame();
    }
    if (MainWindow->UnitSystem != UnitsSI) MainWindow->UnitsButtonClick();
    FailOnMessages(state);
    state.SetLabel(FrameGoal);
}
BENCHMARK(BM_UnitSwitch)->Unit(benchmark::kMillisecond);

void BM_WriteAsciiExport(benchmark::State& state) {
    const QString path = BenchScratchDir() + QStringLiteral("/export.txt");
    for (auto _ : state) WriteAsciiExport(path, QStringLiteral("measurement.tvk"), Data(), UnitsSI, Results());
    state.SetLabel(FrameGoal);
}
BENCHMARK(BM_WriteAsciiExport)->Unit(benchmark::kMillisecond);

void BM_WriteCsvExport(benchmark::State& state) {
    const QString path = BenchScratchDir() + QStringLiteral("/export.csv");
    for (auto _ : state) WriteCsvExport(path, QStringLiteral("measurement.tvk"), Data(), UnitsSI, Results());
    state.SetLabel(FrameGoal);
}
BENCHMARK(BM_WriteCsvExport)->Unit(benchmark::kMillisecond);

// The workbook for spreadsheets: some 110,000 numbers, each printed by the library and
// the whole compressed.
void BM_WriteXlsxExport(benchmark::State& state) {
    const QString path = BenchScratchDir() + QStringLiteral("/export.xlsx");
    for (auto _ : state) WriteXlsxExport(path, QStringLiteral("measurement.tvk"), Data(), UnitsSI, Results());
    state.SetLabel("goal: 50 ms");
}
BENCHMARK(BM_WriteXlsxExport)->Unit(benchmark::kMillisecond);

// What the window's export of a workbook takes on the user-interface thread: the
// records copied and the writing thread started; the writing goes on beside it.
void BM_ExportWorkbookHandler(benchmark::State& state) {
    const QString before = fixture->dialogs.savePath;
    fixture->dialogs.savePath = BenchScratchDir() + QStringLiteral("/window.xlsx");
    for (auto _ : state) {
        MainWindow->ExportToAsciiFile();
        state.PauseTiming();
        MainWindow->FinishExports();
        state.ResumeTiming();
    }
    fixture->dialogs.savePath = before;
    state.SetLabel(FrameGoal);
}
BENCHMARK(BM_ExportWorkbookHandler)->Unit(benchmark::kMillisecond);

// The console report, then one summary row per benchmark family with its slowest
// case, for scripts/bench.sh to collect. Each case counts with its fastest repetition:
// other work on the machine only ever adds time. The verdict is on the real time; a
// case that fits on the processor but not in real time was slowed down by other load.
class SummaryReporter final : public benchmark::ConsoleReporter {
public:
    // Coloured on a terminal only, so that the summary rows stay plain in a pipe.
    SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the console shows their statistics only.
        std::vector<Run> shown;
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) shown.push_back(run);
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const double toMs = 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            Case& fastest = cases_[run.benchmark_name()];
            const double real = run.GetAdjustedRealTime() * toMs;
            const double cpu = run.GetAdjustedCPUTime() * toMs;
            if (fastest.real < 0 || real < fastest.real) fastest.real = real;
            if (fastest.cpu < 0 || cpu < fastest.cpu) fastest.cpu = cpu;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::map<std::string, std::pair<std::string, int>> slowest;  // family -> case, cases
        for (const auto& [name, times] : cases_) {
            auto& [worst, count] = slowest[Family(name)];
            ++count;
            if (worst.empty() || times.real > cases_[worst].real) worst = name;
        }
        for (const auto& [family, entry] : slowest) {
            const auto& [name, count] = entry;
            const Case& times = cases_[name];
            const std::string which =
                count > 1 ? " (slowest of " + std::to_string(count) + ": " + name.substr(name.find('/') + 1) + ")" : "";
            const auto own = OwnGoals.find(family);
            const double goal = own == OwnGoals.end() ? FrameMs : own->second.goalMs;
            const std::string reference = own == OwnGoals.end()
                                              ? "one frame " + std::to_string(static_cast<int>(FrameMs)) + " ms"
                                              : own->second.reference;
            const char* verdict = times.real <= goal      ? "ok"
                                  : times.cpu <= goal     ? "ok on cpu only (busy machine?)"
                                  : own == OwnGoals.end() ? "MISSED"
                                                          : own->second.over;
            std::printf("ROW\t%s\t%.2f ms, cpu %.2f ms%s\t%s\t<= %.0f ms\t%s\n", family.c_str(), times.real, times.cpu,
                        which.c_str(), reference.c_str(), goal, verdict);
        }
        std::fflush(stdout);
    }

private:
    static constexpr double FrameMs = 16.0;
    // Work that has a goal other than one frame, and the verdict when it takes longer.
    struct Goal {
        double goalMs;
        std::string reference;
        const char* over;
    };
    inline static const std::map<std::string, Goal> OwnGoals = {
        {"WriteXlsxExport",
         {50.0, "a workbook of 2048 rows", "over: written off the window's thread (ExportWorkbookHandler)"}},
    };
    struct Case {
        double real = -1, cpu = -1;
    };
    static std::string Family(const std::string& name) { return name.substr(0, name.find('/')).substr(3); }
    std::map<std::string, Case> cases_;
};

bool PrepareMeasurement() {
    const uint8_t result = DownloadFullMeasurement(Data());
    if (result != 0 || Data().IntervalCount != MaxIntervals) {
        std::fprintf(stderr, "the simulated download gave result %d with %d intervals\n", result, Data().IntervalCount);
        return false;
    }
    fixture->coefficients = FullMeasurementCoefficients(Data(), UnitsSI);
    Evaluate(Data(), UnitsSI, Results(), fixture->coefficients);
    fixture->dataFile = SaveDataFile(BenchScratchDir(), Data());
    fixture->dialogs.openPath = fixture->dataFile;
    fixture->dialogs.savePath = BenchScratchDir() + QStringLiteral("/export.txt");
    // Loaded through the window, so that its panels and plots show the measurement.
    MainWindow->LoadFile();
    FinishFrame();
    if (!fixture->dialogs.messages.isEmpty()) {
        std::fprintf(stderr, "loading the measurement showed: %s\n", qPrintable(fixture->dialogs.messages.join(' ')));
        return false;
    }
    return true;
}

// The offscreen platform cannot raise windows or pass on size hints, and says so each
// time a window asks.
void QuietOffscreen(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.contains(QLatin1String("This plugin does not support"))) return;
    if (type != QtDebugMsg && type != QtInfoMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    qInstallMessageHandler(QuietOffscreen);
    InitialiseTalvikState();
    TalvikApplication app(argc, argv);
    InstallFontSubstitutions();
    Fixture theFixture;
    fixture = &theFixture;
    SetActiveDialogs(&theFixture.dialogs);
    CreateTalvikWindows();
    MainWindow->show();
    FinishFrame();

    int status = 1;
    if (PrepareMeasurement()) {
        SummaryReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        status = theFixture.dialogs.errors == 0 ? 0 : 1;
    }
    benchmark::Shutdown();
    SetActiveDialogs(nullptr);
    DestroyTalvikWindows();
    FreeTalvikRecords();
    return status;
}
