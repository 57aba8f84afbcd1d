#include "RegisterWindow.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "gui/BusyCursor.h"
#include "gui/Dialogs.h"
#include "platform/FileNames.h"
#include "platform/NumberForms.h"
#include "register/DoseRegister.h"
#include "register/RegisterReport.h"
#include "windows/Accessibility.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(RegisterWindow)
};
}  // namespace

namespace {

constexpr int AllYears = 0;

QTableView* MakeTable(QAbstractItemModel* model, QWidget* parent) {
    auto* table = new QTableView(parent);
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSortingEnabled(true);
    table->sortByColumn(-1, Qt::AscendingOrder);  // the register's order until a header is clicked
    // Tab leaves the table for the next control; the arrows move within it.
    table->setTabKeyNavigation(false);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setWordWrap(false);
    // A path keeps its file name in sight.
    table->setTextElideMode(Qt::ElideMiddle);
    return table;
}

QLabel* Caption(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// The current row of a table, mapped to its proxy row; -1 when none.
int CurrentRow(const QTableView* table) {
    const QModelIndex current = table->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void SelectRow(QTableView* table, int row) {
    if (row < 0 || row >= table->model()->rowCount()) return;
    table->setCurrentIndex(table->model()->index(row, 0));
    table->selectRow(row);
}

}  // namespace

TRegisterWindow::TRegisterWindow(const TRegisterWindowSetup& setup, QWidget* parent)
    : QMainWindow(parent), setup_(setup) {
    setWindowTitle(QString::fromLatin1(RegisterWindowCaption));
    UseDesignPalette(this);
    settings_ = LoadWindowSettings(*setup_.Settings);
    dataRoot_ = settings_.DataFolder.isEmpty() ? setup_.DataRoot : settings_.DataFolder;
    units_ = settings_.Units;
    WorkersModel.SetUnits(units_);
    MeasurementsModel.SetUnits(units_);
    WorkersShown.setSourceModel(&WorkersModel);
    YearsShown.setSourceModel(&WorkersModel);
    MeasurementsShown.setSourceModel(&MeasurementsModel);
    MeasurementsShown.setSortRole(SortRole);
    SkippedShown.setSourceModel(&SkippedModel);

    Tabs = new QTabWidget(this);
    setCentralWidget(Tabs);
    BuildWorkersPage();
    BuildWorkerPage();
    BuildSkippedPage();
    BuildStatusBar();
    BuildMenus();
    DescribeControls();
    LetShortcutsThrough(this, {QKeySequence(Qt::CTRL | Qt::Key_U), QKeySequence(Qt::CTRL | Qt::Key_E),
                               QKeySequence(Qt::CTRL | Qt::Key_F)});

    connect(&scanner_, &TScanRunner::Progress, this, [this](int done, int total) { ShowProgress(done, total); });
    connect(&scanner_, &TScanRunner::Finished, this, [this](const TScanOutcome& outcome) { ShowScanOutcome(outcome); });
    resize(980, 680);
    ScanningChanged();
    WorkersTable->setFocus();
}

TRegisterWindow::~TRegisterWindow() { scanner_.Stop(); }

void TRegisterWindow::BuildMenus() {
    QMenu* registerMenu = menuBar()->addMenu(L10n::tr("&Register"));
    RescanAction = registerMenu->addAction(L10n::tr("&Scan again"), this, [this] { Rescan(); });
    RescanAction->setShortcut(QKeySequence(Qt::Key_F5));
    ExportAction = registerMenu->addAction(L10n::tr("&Export..."), this, [this] { Export(); });
    ExportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    registerMenu->addSeparator();
    SettingsAction = registerMenu->addAction(L10n::tr("Se&ttings..."), this, [this] { ShowSettings(); });
    SettingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    registerMenu->addSeparator();
    QuitAction = registerMenu->addAction(L10n::tr("&Quit"), this, [this] { close(); });
    QuitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* viewMenu = menuBar()->addMenu(L10n::tr("&View"));
    FindAction = viewMenu->addAction(L10n::tr("&Find user ID"), this, [this] { FindUser(); });
    FindAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    UnitsAction = viewMenu->addAction(L10n::tr("&US units"), this, [this] { SwitchUnits(); });
    UnitsAction->setCheckable(true);
    UnitsAction->setChecked(units_ == TDisplayUnits::US);
    UnitsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));

    RescanAction->setToolTip(
        HintWithShortcut(L10n::tr("Read the new and changed data files"), RescanAction->shortcut()));
    ExportAction->setToolTip(HintWithShortcut(
        L10n::tr("Save what the page shows for a spreadsheet (.xlsx) or a script (.csv)"), ExportAction->shortcut()));
    for (QMenu* menu : {registerMenu, viewMenu}) menu->setToolTipsVisible(true);
}

void TRegisterWindow::BuildWorkersPage() {
    WorkersPage = new QWidget(Tabs);
    UserFilterEdit = new QLineEdit(WorkersPage);
    UserFilterEdit->setPlaceholderText(L10n::tr("all"));
    UserFilterEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), UserFilterEdit));
    UserFilterEdit->setMaximumWidth(120);
    YearComboBox = new QComboBox(WorkersPage);
    YearComboBox->setMinimumContentsLength(9);
    WorkersSummaryLabel = new QLabel(WorkersPage);
    WorkersTable = MakeTable(&WorkersShown, WorkersPage);

    auto* filters = new QHBoxLayout;
    filters->addWidget(Caption(L10n::tr("&User ID:"), UserFilterEdit, WorkersPage));
    filters->addWidget(UserFilterEdit);
    filters->addSpacing(16);
    filters->addWidget(Caption(L10n::tr("&Year:"), YearComboBox, WorkersPage));
    filters->addWidget(YearComboBox);
    filters->addSpacing(16);
    filters->addWidget(WorkersSummaryLabel, 1);
    auto* layout = new QVBoxLayout(WorkersPage);
    layout->addLayout(filters);
    layout->addWidget(WorkersTable, 1);
    Tabs->addTab(WorkersPage, L10n::tr("&Workers"));

    connect(UserFilterEdit, &QLineEdit::textChanged, this, [this](const QString& digits) {
        WorkersShown.SetUserPrefix(digits);
        SummariseWorkers();
    });
    connect(UserFilterEdit, &QLineEdit::returnPressed, this, [this] {
        WorkersTable->setFocus();
        if (CurrentRow(WorkersTable) < 0) SelectRow(WorkersTable, 0);
    });
    connect(YearComboBox, &QComboBox::activated, this, [this] {
        yearChosen_ = true;
        ApplyYearFilter();
    });
    connect(WorkersTable, &QTableView::activated, this, [this](const QModelIndex& index) {
        if (const TWorkerYear* row = WorkersShown.RowAt(index.row())) OpenWorker(row->UserId, row->Year);
    });
}

void TRegisterWindow::BuildWorkerPage() {
    WorkerPage = new QWidget(Tabs);
    WorkerComboBox = new QComboBox(WorkerPage);
    WorkerComboBox->setMinimumContentsLength(7);
    WorkerSummaryLabel = new QLabel(WorkerPage);
    YearsTable = MakeTable(&YearsShown, WorkerPage);
    // The year's totals; alpha and beta are on the workers page and in the measurements.
    for (int column : {TWorkersModel::UserColumn, TWorkersModel::AlphaColumn, TWorkersModel::BetaColumn})
        YearsTable->hideColumn(column);
    DosePlot = new TCumulativeDoseBox(WorkerPage);
    MeasurementsTable = MakeTable(&MeasurementsShown, WorkerPage);
    MeasurementsLabel = Caption(L10n::tr("&Measurements"), MeasurementsTable, WorkerPage);

    auto* top = new QHBoxLayout;
    top->addWidget(Caption(L10n::tr("Wor&ker:"), WorkerComboBox, WorkerPage));
    top->addWidget(WorkerComboBox);
    top->addSpacing(16);
    top->addWidget(WorkerSummaryLabel, 1);
    top->addWidget(StatementButton = MakeStatementButton(WorkerPage));
    auto* yearsAndPlot = new QSplitter(Qt::Horizontal, WorkerPage);
    yearsAndPlot->addWidget(YearsTable);
    yearsAndPlot->addWidget(DosePlot);
    yearsAndPlot->setStretchFactor(0, 1);
    yearsAndPlot->setStretchFactor(1, 1);
    yearsAndPlot->setSizes({590, 370});  // the years' five columns in full
    yearsAndPlot->setChildrenCollapsible(false);
    auto* below = new QWidget(WorkerPage);
    auto* belowLayout = new QVBoxLayout(below);
    belowLayout->setContentsMargins(0, 0, 0, 0);
    belowLayout->addWidget(MeasurementsLabel);
    belowLayout->addWidget(MeasurementsTable, 1);
    auto* split = new QSplitter(Qt::Vertical, WorkerPage);
    split->addWidget(yearsAndPlot);
    split->addWidget(below);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(WorkerPage);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    Tabs->addTab(WorkerPage, L10n::tr("&One worker"));

    connect(WorkerComboBox, &QComboBox::activated, this, [this] { ShowWorkerYears(); });
    connect(YearsTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowMeasurements(); });
    connect(MeasurementsTable, &QTableView::activated, this,
            [this](const QModelIndex& index) { OpenMeasurement(index.row()); });
}

void TRegisterWindow::BuildSkippedPage() {
    SkippedPage = new QWidget(Tabs);
    SkippedTable = MakeTable(&SkippedShown, SkippedPage);
    SkippedShown.setSortRole(SortRole);
    SkippedSummaryLabel = Caption(QString(), SkippedTable, SkippedPage);
    SkippedSummaryLabel->setWordWrap(true);
    auto* layout = new QVBoxLayout(SkippedPage);
    layout->addWidget(SkippedSummaryLabel);
    layout->addWidget(SkippedTable, 1);
    Tabs->addTab(SkippedPage, L10n::tr("&Skipped files"));
    connect(Tabs, &QTabWidget::currentChanged, this,
            [this] { ExportAction->setEnabled(Tabs->currentWidget() != SkippedPage); });
}

void TRegisterWindow::BuildStatusBar() {
    StatusLabel = new QLabel(statusBar());
    // What a scan could not look at is said in full, on more lines when it must.
    StatusLabel->setWordWrap(true);
    RegisterLabel = new QLabel(statusBar());
    ScanProgressBar = new QProgressBar(statusBar());
    ScanProgressBar->setFormat(L10n::tr("%v of %m files"));
    ScanProgressBar->setMinimumWidth(220);
    CancelScanButton = new QPushButton(L10n::tr("&Cancel"), statusBar());
    MakeKeyboardOperable(CancelScanButton);
    connect(CancelScanButton, &QPushButton::clicked, this, [this] { CancelScan(); });
    statusBar()->addWidget(StatusLabel, 1);
    statusBar()->addPermanentWidget(ScanProgressBar);
    statusBar()->addPermanentWidget(CancelScanButton);
    statusBar()->addPermanentWidget(RegisterLabel);
    SetButtonShortcut(CancelScanButton, QKeySequence(Qt::Key_Escape),
                      L10n::tr("Stop the scan; the files it stored stay registered"));
}

void TRegisterWindow::DescribeControls() {
    Describe(
        UserFilterEdit, L10n::tr("User ID"),
        HintWithShortcut(L10n::tr("Show the workers whose user ID begins with these digits"), FindAction->shortcut()));
    UserFilterEdit->setToolTip(UserFilterEdit->accessibleDescription());
    NameList(YearComboBox, L10n::tr("Year"), L10n::tr("The calendar year the table shows, or all years"));
    Describe(WorkersTable, L10n::tr("Workers"),
             L10n::tr("Each worker's dose in the year, the five years to it and the status against the limits; "
                      "Enter opens the worker"));
    NameList(WorkerComboBox, L10n::tr("Worker"), L10n::tr("The user ID of the worker the page shows"));
    Describe(YearsTable, L10n::tr("Years"),
             L10n::tr("The worker's years; the chosen one is plotted and its measurements listed"));
    Describe(MeasurementsTable, L10n::tr("Measurements"),
             L10n::tr("The measurements that make up the year's dose; Enter opens one in talvik"));
    Describe(SkippedTable, L10n::tr("Skipped files"),
             L10n::tr("Data files the scan could not register, with the reason"));
    Describe(WorkersSummaryLabel, L10n::tr("Summary"));
    Describe(WorkerSummaryLabel, L10n::tr("Worker summary"));
    Describe(StatusLabel, L10n::tr("Status"));
    Describe(RegisterLabel, L10n::tr("Register"));
    Describe(ScanProgressBar, L10n::tr("Scan progress"), L10n::tr("Data files read of those new or changed"));
    SetTabChain({UserFilterEdit, YearComboBox, WorkersTable});
    SetTabChain({WorkerComboBox, YearsTable, DosePlot, MeasurementsTable});
}

// ---------------------------------------------------------------------------

void TRegisterWindow::Reload() {
    if (!reg_) return;
    double level = DefaultInvestigationLevelMSv;
    std::vector<TWorkerYear> rows;
    std::vector<TSkippedFile> skipped;
    QString error;
    if (!reg_->InvestigationLevel(level, error) || !ReadReport(*reg_, std::nullopt, std::nullopt, rows, error) ||
        !reg_->SkippedFiles(skipped, error)) {
        StatusLabel->setText(L10n::tr("The register cannot be read: ") + error);
        ActiveDialogs().ShowError(StatusLabel->text());
        return;
    }

    // What was chosen stays chosen when it is still there.
    std::optional<std::pair<int, int>> currentWorker;
    if (const TWorkerYear* row = WorkersShown.RowAt(CurrentRow(WorkersTable)))
        currentWorker = {{row->UserId, row->Year}};
    WorkersModel.SetRows(std::move(rows), level);
    SkippedModel.SetRows(std::move(skipped));
    FillYears();
    FillWorkers();
    if (currentWorker)
        for (int r = 0; r < WorkersShown.rowCount(); ++r)
            if (const TWorkerYear* row = WorkersShown.RowAt(r);
                row->UserId == currentWorker->first && row->Year == currentWorker->second)
                SelectRow(WorkersTable, r);
    SummariseWorkers();
    ShowWorkerYears();

    const qsizetype skippedCount = SkippedModel.Rows().size();
    // A shared register lists the files every PC skipped; this PC's scan counts its own.
    const qsizetype elsewhere = std::count_if(
        SkippedModel.Rows().begin(), SkippedModel.Rows().end(),
        [this](const TSkippedFile& file) { return !reg_->Pc().Id.isEmpty() && file.Pc != reg_->Pc().Id; });
    SkippedSummaryLabel->setText(
        skippedCount == 0
            ? L10n::tr("No data file was skipped.")
            : L10n::tr("%1 could not be registered and count nowhere%2. A file that is mended or replaced is "
                       "read again by the next scan.")
                  .arg(Plural(skippedCount, L10n::tr("data file"), L10n::tr("data files")),
                       elsewhere == 0 ? QString()
                                      : L10n::tr(": %1 of this PC, %2 of other PCs")
                                            .arg(FormatInteger(skippedCount - elsewhere), FormatInteger(elsewhere))));
    Tabs->setTabText(Tabs->indexOf(SkippedPage), L10n::tr("&Skipped files (%1)").arg(FormatInteger(skippedCount)));
}

void TRegisterWindow::FillYears() {
    std::set<int, std::greater<>> years;
    for (const TWorkerYear& row : WorkersModel.Rows()) years.insert(row.Year);
    const int chosen = YearComboBox->currentIndex() >= 0 ? YearComboBox->currentData().toInt() : -1;
    YearComboBox->clear();
    YearComboBox->addItem(L10n::tr("All years"), AllYears);
    for (int year : years) YearComboBox->addItem(QString::number(year), year);
    // This year by default, or the latest there is; the user's choice once made.
    int index = -1;
    if (yearChosen_) index = YearComboBox->findData(chosen);
    if (index < 0) index = YearComboBox->findData(QDate::currentDate().year());
    if (index < 0) index = years.empty() ? 0 : 1;
    YearComboBox->setCurrentIndex(index);
    ApplyYearFilter();
}

void TRegisterWindow::ApplyYearFilter() {
    const int year = YearComboBox->currentData().toInt();
    WorkersShown.SetYear(year == AllYears ? std::nullopt : std::optional<int>(year));
    WorkersTable->setColumnHidden(TWorkersModel::YearColumn, year != AllYears);
    SummariseWorkers();
}

void TRegisterWindow::SummariseWorkers() {
    const std::vector<TWorkerYear> shown = WorkersShown.ShownRows();
    int over = 0, investigate = 0;
    std::set<int> workers;
    for (const TWorkerYear& row : shown) {
        workers.insert(row.UserId);
        if (row.Status == TDoseStatus::OverAnnual || row.Status == TDoseStatus::OverFiveYear) ++over;
        if (row.Status == TDoseStatus::Investigate) ++investigate;
    }
    QString text = Plural(static_cast<qsizetype>(workers.size()), L10n::tr("worker"), L10n::tr("workers"));
    if (YearComboBox->currentData().toInt() != AllYears) text += L10n::tr(" in %1").arg(YearComboBox->currentText());
    text += L10n::tr(": %1 over a limit, %2 to investigate").arg(FormatInteger(over), FormatInteger(investigate));
    WorkersSummaryLabel->setText(text);
}

void TRegisterWindow::FillWorkers() {
    const QVariant chosen = WorkerComboBox->currentData();
    std::set<int> users;
    for (const TWorkerYear& row : WorkersModel.Rows()) users.insert(row.UserId);
    WorkerComboBox->clear();
    for (int user : users) WorkerComboBox->addItem(FormatInteger(user), user);
    const int index = chosen.isValid() ? WorkerComboBox->findData(chosen) : -1;
    WorkerComboBox->setCurrentIndex(index >= 0 ? index : (users.empty() ? -1 : 0));
}

std::optional<int> TRegisterWindow::ShownUser() const {
    if (WorkerComboBox->currentIndex() < 0) return std::nullopt;
    return WorkerComboBox->currentData().toInt();
}

std::optional<int> TRegisterWindow::ShownYear() const {
    const TWorkerYear* row = YearsShown.RowAt(CurrentRow(YearsTable));
    if (!row) return std::nullopt;
    return row->Year;
}

void TRegisterWindow::OpenWorker(int user, std::optional<int> year) {
    const int index = WorkerComboBox->findData(user);
    if (index < 0) return;
    WorkerComboBox->setCurrentIndex(index);
    YearsShown.SetUser(user);
    int row = YearsShown.rowCount() - 1;
    for (int r = 0; r < YearsShown.rowCount(); ++r)
        if (year && YearsShown.RowAt(r)->Year == *year) row = r;
    SelectRow(YearsTable, row);
    ShowMeasurements();
    Tabs->setCurrentWidget(WorkerPage);
    YearsTable->setFocus();
}

void TRegisterWindow::ShowWorkerYears() {
    const std::optional<int> year = ShownYear();
    const std::optional<int> user = ShownUser();
    YearsShown.SetUser(user ? *user : -1);
    // The year shown before, when this worker has it; else the worker's latest.
    int row = YearsShown.rowCount() - 1;
    for (int r = 0; r < YearsShown.rowCount(); ++r)
        if (year && YearsShown.RowAt(r)->Year == *year) row = r;
    if (row >= 0)
        SelectRow(YearsTable, row);
    else
        YearsTable->setCurrentIndex({});
    ShowMeasurements();
}

void TRegisterWindow::ShowMeasurements() {
    const std::optional<int> user = ShownUser();
    const std::optional<int> year = ShownYear();
    std::optional<std::pair<int, QString>> current;
    if (const int r = CurrentRow(MeasurementsTable); r >= 0) {
        const TWorkerMeasurement& m =
            MeasurementsModel
                .Rows()[static_cast<size_t>(MeasurementsShown.mapToSource(MeasurementsShown.index(r, 0)).row())];
        current = {{m.SerialNumber, m.Start}};
    }
    std::vector<TWorkerMeasurement> rows;
    QString error;
    if (reg_ && user && year && !reg_->Measurements(*user, *year, rows, error)) {
        StatusLabel->setText(L10n::tr("The register cannot be read: ") + error);
        rows.clear();
    }
    TDosePlotData plot;
    if (user && year) {
        plot.UserId = *user;
        plot.Year = *year;
        plot.Measurements = rows;
    }
    plot.InvestigationLevelUSv = WorkersModel.InvestigationLevelMSv() * 1000;
    plot.Units = units_;
    plot.Today = QDate::currentDate();
    DosePlot->SetData(plot);
    MeasurementsModel.SetRows(std::move(rows));
    if (current)
        for (int r = 0; r < MeasurementsShown.rowCount(); ++r) {
            const TWorkerMeasurement& m =
                MeasurementsModel
                    .Rows()[static_cast<size_t>(MeasurementsShown.mapToSource(MeasurementsShown.index(r, 0)).row())];
            if (m.SerialNumber == current->first && m.Start == current->second) SelectRow(MeasurementsTable, r);
        }
    if (CurrentRow(MeasurementsTable) < 0) SelectRow(MeasurementsTable, 0);

    if (user && year) {
        const TWorkerYear* shown = YearsShown.RowAt(CurrentRow(YearsTable));
        MeasurementsLabel->setText(L10n::tr("&Measurements of user %1 in %2:").arg(FormatInteger(*user)).arg(*year));
        WorkerSummaryLabel->setText(L10n::tr("%1 in %2; five years to it: %3 %4; %5")
                                        .arg(YearTotalText(plot))
                                        .arg(*year)
                                        .arg(DisplayedDose(shown->FiveYearUSv, units_, TDoseSize::Year),
                                             DoseUnitText(units_, TDoseSize::Year), ShownStatus(shown->Status)));
    } else {
        MeasurementsLabel->setText(L10n::tr("&Measurements"));
        WorkerSummaryLabel->setText(user ? QString() : L10n::tr("The register holds no measurement yet."));
    }
    StatementButton->setEnabled(reg_ && user && year);
}

void TRegisterWindow::OpenMeasurement(int shownRow) {
    if (shownRow < 0 || shownRow >= MeasurementsShown.rowCount()) return;
    const TWorkerMeasurement& m =
        MeasurementsModel
            .Rows()[static_cast<size_t>(MeasurementsShown.mapToSource(MeasurementsShown.index(shownRow, 0)).row())];
    const QString path = OneLine(QDir::toNativeSeparators(m.Path));
    struct stat st {};
    if (::stat(EncodeFileName(m.Path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        ActiveDialogs().ShowError(
            reg_ && m.Pc != reg_->Pc().Id
                ? L10n::tr("The file \"%1\" was registered on the PC \"%2\" and is not on this one.").arg(path, m.Host)
                : L10n::tr("The file \"%1\" is no longer there; a scan (F5) brings the register up to date.")
                      .arg(path));
        return;
    }
    QString error;
    if (!OpenInTalvik(m.Path, dataRoot_, error)) {
        ActiveDialogs().ShowError(error);
        return;
    }
    StatusLabel->setText(L10n::tr("Opened in talvik: ") + path);
}

// ---------------------------------------------------------------------------

// What the page shows, as a workbook for spreadsheets (the default) or as CSV for
// scripts, by the name's extension; the columns of report and list either way.
void TRegisterWindow::Export() {
    QString name;
    std::vector<TWorkerYear> years;
    std::vector<TWorkerMeasurement> measurements;
    const bool workers = Tabs->currentWidget() == WorkersPage;
    if (workers) {
        years = WorkersShown.ShownRows();
        const int year = YearComboBox->currentData().toInt();
        name = year == AllYears ? QStringLiteral("dose-report.xlsx") : QStringLiteral("dose-report-%1.xlsx").arg(year);
    } else if (Tabs->currentWidget() == WorkerPage && ShownUser()) {
        measurements = ShownMeasurements(MeasurementsShown);
        name = QStringLiteral("measurements-user-%1-%2.xlsx").arg(*ShownUser()).arg(ShownYear().value_or(0));
    } else {
        return;
    }
    QString path = QDir(dataRoot_).filePath(name);
    if (!ActiveDialogs().SaveFileName(
            L10n::tr("Workbooks for spreadsheets (*.xlsx)|*.xlsx|CSV files for scripts (*.csv)|*.csv"),
            QStringLiteral(".xlsx"), path))
        return;
    const TReportFormat format =
        path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? TReportFormat::Csv : TReportFormat::Xlsx;
    QString error;
    bool written = false;
    {
        TBusyCursor busy;
        written = workers ? WriteReportFile(path, years, format, error)
                          : WriteMeasurementsFile(path, measurements, format, error);
    }
    if (!written) {
        ActiveDialogs().ShowError(error);
        return;
    }
    const int rows = static_cast<int>(workers ? years.size() : measurements.size());
    StatusLabel->setText(L10n::tr("%1 exported to %2")
                             .arg(Plural(rows, L10n::tr("row"), L10n::tr("rows")), QDir::toNativeSeparators(path)));
}

void TRegisterWindow::FindUser() {
    Tabs->setCurrentWidget(WorkersPage);
    UserFilterEdit->setFocus(Qt::ShortcutFocusReason);
    UserFilterEdit->selectAll();
}
